/*
 * Drives the built program on a desktop as a user would: it finds controls by their text on the
 * accessibility bus and acts on them with mouse and keyboard events through XDisplay.
 * prepareDesktop() comes first, as it creates the bus, file chooser and program objects the other
 * methods use without checking. After startThroughOnboarding() the waiting, clicking and typing
 * methods can be combined freely, and endSession() stops the program and reports what went wrong.
 * Waits poll up to a time limit, and failure comes back as false, an empty optional or a text.
 */
#include "e2e_desktop/desktop_journey.h"

#include "model/zavik_localizer.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// An unknown name runs with the English settings but keeps its own name, which ends up in the
// screenshot file names.
Journey journeyFromEnvironment()
{
    const QString name = qEnvironmentVariable("ZAVIK_E2E_JOURNEY", QStringLiteral("english"));
    if (name == u"german") return {name, ZavikLanguage::german, QStringLiteral("de"), {}};
    if (name == u"software") return {name, ZavikLanguage::english, QStringLiteral("en"), QStringLiteral("software")};
    return {name, ZavikLanguage::english, QStringLiteral("en"), {}};
}

// Empty when the file cannot be opened. An empty file still has a 32-byte digest, so the two cases
// stay apart.
QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// Paths are relative to root and sorted, because the iterator promises no order. Hidden entries
// are listed only if kind asks for them.
QStringList userEntriesBelow(const QString &root, QDir::Filters kind)
{
    QStringList entries;
    QDirIterator it(root, kind | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(root).relativeFilePath(it.next());
        // Tests the start of the relative path, so a top-level runtime folder and its content are
        // left out while a/runtime stays in.
        if (!relative.startsWith(u"runtime")) entries.append(relative);
    }
    entries.sort();
    return entries;
}

// Two of these maps, taken before and after a step, differ exactly where a listed file was added,
// removed or changed. A file that cannot be read stays in the map with an empty digest.
QMap<QString, QByteArray> filesBelow(const QString &root)
{
    QMap<QString, QByteArray> files;
    for (const QString &relative : userEntriesBelow(root, QDir::Files))
        files.insert(relative, digestOf(QDir(root).filePath(relative)));
    return files;
}

DesktopJourney::DesktopJourney()
    : m_portalBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("e2e-portal")))
{
}

// Returns an empty text when all is ready, otherwise the reason. An early return leaves the later
// members unset, so a caller must not go on after a reason.
QString DesktopJourney::prepareDesktop()
{
    if (!qEnvironmentVariableIsSet("DISPLAY")) return QStringLiteral("run on a desktop: tests/e2e_desktop/run_on_desktop.sh");
    if (!m_home.isValid()) return QStringLiteral("no temporary home");
    m_bus = AccessibilityBus::connect();
    if (!m_bus) return QStringLiteral("the session has no accessibility bus (at-spi2-core)");
    m_chooser = std::make_unique<FakeFileChooser>(m_portalBus);
    if (!m_chooser->serve()) return QStringLiteral("another file chooser holds the portal's name");
    useHome(m_home.path());
    return {};
}

// Replaces the program object with one for another home, which then has to be started. The
// remembered application node belongs to the former process and is dropped.
void DesktopJourney::useHome(const QString &home)
{
    m_program = std::make_unique<ZavikProgram>(QStringLiteral(ZAVIK_PROGRAM), home, m_journey.languageVariable);
    if (!m_journey.renderer.isEmpty())
        m_program->setEnvironmentValue(QStringLiteral("ZAVIK_RENDERER"), m_journey.renderer);
    m_application.reset();
}

// Checks both pointers because it may run after prepareDesktop() gave up half way.
void DesktopJourney::leaveDesktop()
{
    if (m_program && m_program->isRunning()) m_program->terminate();
    if (m_chooser) m_chooser->stop();
}

// Creates the parent folders and replaces existing content. A write that falls short counts as
// failure.
bool DesktopJourney::writeHomeFile(const QString &relative, const QByteArray &content) const
{
    const QString path = homePath(relative);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QString DesktopJourney::phrase(const QString &source, const QVariantList &arguments) const
{
    return ZavikLocalizer::phrase(source, m_journey.language, arguments);
}

// Leaves the found node in m_application. The program needs a moment after its start to register
// on the bus, hence the polling.
bool DesktopJourney::waitForApplication()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < patienceMs) {
        m_application = m_bus->application(QStringLiteral("Zavik"));
        if (m_application) return true;
        QTest::qWait(200);
    }
    return false;
}

// The Chinese texts are the source phrases, which phrase() turns into the journey's language. Two
// pages have a button with the same Continue text, so the wait between them keeps the second click
// from hitting the first page. Any step that fails ends the walk.
std::optional<AccessibleNode> DesktopJourney::startThroughOnboarding()
{
    if (!m_program->start() || !waitForApplication()) return std::nullopt;
    if (!waitForWindow(phrase(QStringLiteral("欢迎使用 Zavik")))) return std::nullopt;
    if (!click(phrase(QStringLiteral("开始设置"))) || !click(phrase(QStringLiteral("继续")))) return std::nullopt;
    // The folders step, with the usual folders listed, before its own Continue.
    if (!waitFor(phrase(QStringLiteral("添加其他文件夹…")))) return std::nullopt;
    if (!click(phrase(QStringLiteral("继续"))) || !click(phrase(QStringLiteral("进入 Zavik")))) return std::nullopt;
    if (!waitFor(phrase(QStringLiteral("新建规则")), QStringLiteral("push button"))) return std::nullopt;
    return waitForWindow();
}

QString DesktopJourney::endSession()
{
    // The program is stopped before its output is read, so warnings printed while it shuts down
    // are included.
    const int status = m_program->terminate();
    QStringList wrong = viewWarnings();
    if (status != 0) wrong.prepend(QStringLiteral("exit status %1").arg(status));
    return wrong.join(u'\n');
}

// Looks at least once, even with a timeout of 0, and returns the first match in tree order.
std::optional<AccessibleEntry> DesktopJourney::waitFor(const QString &name, const QString &role, int timeoutMs,
                                                       Greyed greyed)
{
    QElapsedTimer waited;
    waited.start();
    do {
        QList<AccessibleEntry> found = seen().named(name, role);
        // Greyed controls are taken out of the result, so the loop goes on until one can be
        // pressed.
        if (greyed == Greyed::waitedOut)
            found.removeIf([](const AccessibleEntry &entry) { return !entry.isEnabled(); });
        if (!found.isEmpty()) return found.constFirst();
        QTest::qWait(250);
    } while (waited.elapsed() < timeoutMs);
    return std::nullopt;
}

// Also true at once if the name never showed, so a caller who means "it disappeared" has to see it
// first.
bool DesktopJourney::waitForGone(const QString &name, const QString &role, int timeoutMs)
{
    return QTest::qWaitFor([&] { return seen().named(name, role).isEmpty(); }, timeoutMs);
}

// A control may still be moving when it first appears, and a click would miss it. Two equal
// readings 200 ms apart count as rest: x positions of 100, 140, 160, 160 end at the fourth. After
// patienceMs the latest reading is returned even if it still changes.
QRect DesktopJourney::restingArea(const AccessibleNode &node) const
{
    QRect area = m_bus->extents(node);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QTest::qWait(200);
        const QRect now = m_bus->extents(node);
        if (now == area || waited.elapsed() > patienceMs) return now;
        area = now;
    }
}

bool DesktopJourney::clickAt(const AccessibleNode &node) const
{
    const QRect area = restingArea(node);
    // An object that gave no extents has an empty area, and clicking its centre would hit the
    // screen corner.
    return !area.isEmpty() && XDisplay::click(area.center());
}

bool DesktopJourney::click(const QString &name, const QString &role)
{
    const std::optional<AccessibleEntry> control = waitFor(name, role, patienceMs, Greyed::waitedOut);
    return control && clickAt(control->node);
}

bool DesktopJourney::clickLast(const QString &name)
{
    if (!waitFor(name)) return false;
    const QList<AccessibleEntry> found = seen().named(name);
    // The tree is read a second time and may have changed since the wait, so an empty list is
    // possible here.
    return !found.isEmpty() && clickAt(found.last().node);
}

bool DesktopJourney::typeInto(const QString &name, const QString &text)
{
    if (!click(name, QStringLiteral("text"))) return false;
    // Selecting all first makes the typed text replace the old one, and Tab then moves the focus
    // out of the field.
    return XDisplay::key(QStringLiteral("ctrl+a")) && XDisplay::type(text) && XDisplay::key(QStringLiteral("Tab"));
}

// Returns how many differently named boxes were clicked. The count is compared between pages only,
// so a page is worked through to its end and the result can exceed it.
int DesktopJourney::releaseProtectedPlans(int count)
{
    const std::optional<AccessibleEntry> confirm =
        waitFor(phrase(QStringLiteral("确认执行")), QStringLiteral("push button"));
    if (!confirm) return 0;
    // The confirm button lies below the list, and its top edge marks where the rows stop being
    // clickable.
    const QRect panel = m_bus->extents(confirm->node);
    QSet<QString> released;
    // The list shows a few rows at a time: release what shows, then scroll on.
    for (int page = 0; page < 6 && released.size() < count; ++page) {
        // Read again on each page, since scrolling changes which rows show and where they are.
        const QList<AccessibleEntry> rows = planRows();
        if (rows.isEmpty()) break;
        // A held row's skip box, on the line under the row's file, is the button named after the file.
        for (const AccessibleEntry &box : seen().withRole(QStringLiteral("push button"))) {
            const bool ofARow =
                std::ranges::any_of(rows, [&box](const AccessibleEntry &row) { return row.name == box.name; });
            const QRect area = m_bus->extents(box.node);
            // Skips boxes too close to the confirm button or above the screen. With the button's
            // top at 700, a bottom edge of 660 is skipped and 659 is clicked. A skipped box can
            // still be taken on a later page.
            if (!ofARow || released.contains(box.name) || area.bottom() >= panel.top() - 40 || area.top() < 0)
                continue;
            if (!clickAt(box.node)) return int(released.size());
            released.insert(box.name);
            QTest::qWait(200);
        }
        // The pointer has to be over the list for the wheel to move it, so the first row's centre
        // is used.
        const QRect first = m_bus->extents(rows.constFirst().node);
        XDisplay::scroll(first.center(), 3);
        QTest::qWait(400);
    }
    return int(released.size());
}

QList<AccessibleEntry> DesktopJourney::windows() const
{
    QList<AccessibleEntry> shown;
    for (const AccessibleEntry &entry : seen().entries)
        if (entry.parent == 0) shown.append(entry);
    return shown;
}

// An empty title accepts the first window of any name.
std::optional<AccessibleNode> DesktopJourney::waitForWindow(const QString &title)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < patienceMs) {
        for (const AccessibleEntry &window : windows())
            if (title.isEmpty() || window.name == title) return window.node;
        QTest::qWait(250);
    }
    return std::nullopt;
}

// The file name is made of step and journey, so a repeated step overwrites its earlier picture.
QImage DesktopJourney::screenshot(const AccessibleNode &window, const QString &step)
{
    const QImage pixels = XDisplay::grab(m_bus->extents(window));
    const QString folder = QStringLiteral(ZAVIK_SCREENSHOTS);
    QDir().mkpath(folder);
    pixels.save(QDir(folder).filePath(QStringLiteral("e2e-%1-%2.png").arg(step, m_journey.name)));
    return pixels;
}

// Takes pictures until the share of the commonest colour falls below undrawnShare or time runs
// out. The last share is returned either way, so the caller has to compare it. The picture left on
// disk is the one it was measured on.
double DesktopJourney::drawnShare(const AccessibleNode &window, const QString &step, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    double share = 1;
    do {
        share = XDisplay::dominantColourShare(screenshot(window, step));
        if (share < undrawnShare) break;
        QTest::qWait(250);
    } while (waited.elapsed() < timeoutMs);
    return share;
}

QStringList DesktopJourney::viewWarnings()
{
    // The caret belongs to the first alternative only: a line is kept if it starts with qrc: or
    // has "QML " anywhere.
    return m_program->errorOutput().split(u'\n').filter(QRegularExpression(QStringLiteral("^qrc:|QML ")));
}
