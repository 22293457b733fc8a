// A new user's first minutes with the built program on a desktop: first start, onboarding, a rule, its Dry
// Run, the run, undo and redo, the history page, quitting. The test sees and touches only what a user does:
// the accessibility tree a screen reader reads, clicks and keys through the X server, the screen's pixels
// and the files on disk.

#include "e2e_desktop/accessibility_bus.h"
#include "e2e_desktop/x_display.h"
#include "e2e_desktop/zavik_program.h"
#include "model/zavik_localizer.h"
#include "support/fake_file_chooser.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using namespace std::chrono_literals;

// What a user waits for at most before deciding that nothing happens.
constexpr int patienceMs = 20'000;
// From the right edge of a Dry Run row's file column into the skip box of its action column.
constexpr int actionColumnOffset = 24;
// A window whose most common colour covers more than this was not drawn.
constexpr double undrawnShare = 0.97;

struct Journey {
    QString name;
    ZavikLanguage language = ZavikLanguage::english;
    QString languageVariable;
    QString renderer; // empty: the program's own choice
};

Journey journeyFromEnvironment()
{
    const QString name = qEnvironmentVariable("ZAVIK_E2E_JOURNEY", QStringLiteral("english"));
    if (name == u"german") return {name, ZavikLanguage::german, QStringLiteral("de"), {}};
    if (name == u"software") return {name, ZavikLanguage::english, QStringLiteral("en"), QStringLiteral("software")};
    return {name, ZavikLanguage::english, QStringLiteral("en"), {}};
}

QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// The user's own files and folders below `root`, by their paths relative to it: not the program's data
// and settings (hidden folders) nor the session's runtime folder.
QStringList userEntriesBelow(const QString &root, QDir::Filters kind)
{
    QStringList entries;
    QDirIterator it(root, kind | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(root).relativeFilePath(it.next());
        if (!relative.startsWith(u"runtime")) entries.append(relative);
    }
    entries.sort();
    return entries;
}

// Every file of the user's below `root`, with its content's digest.
QMap<QString, QByteArray> filesBelow(const QString &root)
{
    QMap<QString, QByteArray> files;
    for (const QString &relative : userEntriesBelow(root, QDir::Files))
        files.insert(relative, digestOf(QDir(root).filePath(relative)));
    return files;
}

} // namespace

class TestFirstTenMinutes : public QObject {
    Q_OBJECT

    Journey m_journey = journeyFromEnvironment();
    QTemporaryDir m_home;
    std::unique_ptr<ZavikProgram> m_program;
    std::optional<AccessibilityBus> m_bus;
    std::optional<AccessibleNode> m_application;
    QDBusConnection m_portalBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("e2e-portal"));
    std::unique_ptr<FakeFileChooser> m_chooser;
    std::optional<AccessibleNode> m_mainWindow;
    QMap<QString, QString> m_planned; // file name → destination the Dry Run showed
    QMap<QString, QByteArray> m_homeBefore;
    QStringList m_foldersBefore;
    bool m_moved = false;

    QString homePath(const QString &relative) const { return QDir(m_home.path()).filePath(relative); }
    QString phrase(const QString &source, const QVariantList &arguments = {}) const
    {
        return ZavikLocalizer::phrase(source, m_journey.language, arguments);
    }

    // The program's accessibility tree, once it has registered on the bus.
    bool waitForApplication()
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

    AccessibleSnapshot seen() const { return m_bus->snapshot(*m_application); }

    // The first showing object of that name (and role), once it shows.
    enum class Greyed { allowed, waitedOut };

    std::optional<AccessibleEntry> waitFor(const QString &name, const QString &role = {}, int timeoutMs = patienceMs,
                                           Greyed greyed = Greyed::allowed)
    {
        QElapsedTimer waited;
        waited.start();
        do {
            QList<AccessibleEntry> found = seen().named(name, role);
            if (greyed == Greyed::waitedOut) found.removeIf([](const AccessibleEntry &entry) { return !entry.isEnabled(); });
            if (!found.isEmpty()) return found.constFirst();
            QTest::qWait(250);
        } while (waited.elapsed() < timeoutMs);
        return std::nullopt;
    }

    // Where the control comes to rest: one that has just appeared may still be moving into place (a page
    // rising in, a row laying out its new buttons), and a press would land beside it.
    QRect restingArea(const AccessibleNode &node) const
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

    bool clickAt(const AccessibleNode &node) const
    {
        const QRect area = restingArea(node);
        return !area.isEmpty() && XDisplay::click(area.center());
    }

    // A click where the control shows, as a user's pointer would, once it is no longer greyed out (a run's
    // undo shows before the run's logs make it usable); false when it is not there to click.
    bool click(const QString &name, const QString &role = {})
    {
        const std::optional<AccessibleEntry> control = waitFor(name, role, patienceMs, Greyed::waitedOut);
        return control && clickAt(control->node);
    }

    // The last of several controls of one name: the newest card's, say.
    bool clickLast(const QString &name)
    {
        if (!waitFor(name)) return false;
        const QList<AccessibleEntry> found = seen().named(name);
        return !found.isEmpty() && clickAt(found.last().node);
    }

    // Into the text field of that name (its placeholder or label), replacing what it holds, then on to the
    // next control as a user commits a field.
    bool typeInto(const QString &name, const QString &text)
    {
        if (!click(name, QStringLiteral("text"))) return false;
        return XDisplay::key(QStringLiteral("ctrl+a")) && XDisplay::type(text) && XDisplay::key(QStringLiteral("Tab"));
    }

    // The showing top-level windows of the program, with their titles.
    QList<AccessibleEntry> windows() const
    {
        QList<AccessibleEntry> shown;
        for (const AccessibleEntry &entry : seen().entries)
            if (entry.parent == 0) shown.append(entry);
        return shown;
    }

    std::optional<AccessibleNode> waitForWindow(const QString &title = {})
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

    // The window's pixels as the X server shows them, kept as the step's screenshot.
    QImage screenshot(const AccessibleNode &window, const QString &step)
    {
        const QImage pixels = XDisplay::grab(m_bus->extents(window));
        const QString folder = QStringLiteral(ZAVIK_SCREENSHOTS);
        QDir().mkpath(folder);
        pixels.save(QDir(folder).filePath(QStringLiteral("e2e-%1-%2.png").arg(step, m_journey.name)));
        return pixels;
    }

    // The window drawn within a user's patience: no colour covers nearly all of it.
    double drawnShare(const AccessibleNode &window, const QString &step, int timeoutMs = 5'000)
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

    // The Dry Run's rows: each a file, described by its destination.
    QList<AccessibleEntry> planRows() const { return seen().withRole(QStringLiteral("list item")); }

    // The name a screen reader reads for one of the Dry Run's figures.
    QString metric(const QString &title, int value) const { return phrase(title) + u' ' + QString::number(value); }

    // Every planned file at its destination with its content, gone from where it was, nothing else changed.
    bool movedAsPlanned(const QMap<QString, QByteArray> &after) const
    {
        QMap<QString, QByteArray> expected = m_homeBefore;
        for (auto it = m_planned.cbegin(); it != m_planned.cend(); ++it) {
            const auto source = std::find_if(expected.keyValueBegin(), expected.keyValueEnd(), [&](const auto &entry) {
                return QFileInfo(entry.first).fileName() == it.key();
            });
            if (source == expected.keyValueEnd()) return false;
            const QByteArray digest = source->second;
            expected.remove(source->first);
            expected.insert(QDir(m_home.path()).relativeFilePath(it.value()), digest);
        }
        return after == expected;
    }

    // A home with one of the usual folders, so that the onboarding lists it with the two the user adds.
    void makeHome()
    {
        QDir home(m_home.path());
        QVERIFY(home.mkpath(QStringLiteral("Downloads")));
        const QList<std::pair<QString, QByteArray>> files{
            {QStringLiteral("Downloads/invoice-2026-11.pdf"), QByteArray("%PDF-1.4 invoice\n")},
            {QStringLiteral("Downloads/Quarterly Report.pdf"), QByteArray("%PDF-1.4 report\n")},
            {QStringLiteral("Downloads/ticket.PDF"), QByteArray("%PDF-1.4 ticket\n")},
            {QStringLiteral("Downloads/slides.pdf"), QByteArray("%PDF-1.4 slides\n")},
            {QStringLiteral("Downloads/holiday.jpg"), QByteArray("\xff\xd8\xff\xe0 jpeg")},
            {QStringLiteral("Downloads/notes.txt"), QByteArray("notes\n")},
        };
        for (const auto &[path, content] : files) {
            QFile file(home.filePath(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
        }
        m_homeBefore = filesBelow(m_home.path());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run on a desktop: tests/e2e_desktop/run_on_desktop.sh");
        QVERIFY(m_home.isValid());
        m_bus = AccessibilityBus::connect();
        QVERIFY2(m_bus, "the session has no accessibility bus (at-spi2-core)");
        m_chooser = std::make_unique<FakeFileChooser>(m_portalBus);
        QVERIFY(m_chooser->serve());
        makeHome();
        m_program =
            std::make_unique<ZavikProgram>(QStringLiteral(ZAVIK_PROGRAM), m_home.path(), m_journey.languageVariable);
        if (!m_journey.renderer.isEmpty())
            m_program->setEnvironmentValue(QStringLiteral("ZAVIK_RENDERER"), m_journey.renderer);
    }

    void cleanupTestCase()
    {
        if (m_program && m_program->isRunning()) m_program->terminate();
        if (m_chooser) m_chooser->stop();
    }

    // Started from the launcher with a tray, nothing opens: the user clicks Zavik's icon there, which opens the
    // quick panel by it, and picks Open Zavik in the panel. Without a tray the window opens at once.
    void firstStart()
    {
        QVERIFY(m_program->start());
        QVERIFY2(waitForApplication(), qPrintable(m_program->errorOutput()));
        if (qEnvironmentVariableIsSet("ZAVIK_E2E_TRAY")) {
            QTest::qWait(1000);
            QVERIFY(windows().isEmpty());
            std::optional<QRect> icon;
            QTRY_VERIFY_WITH_TIMEOUT((icon = XDisplay::windowOfClass(QStringLiteral("zavik"))).has_value(), patienceMs);
            QVERIFY(XDisplay::click(icon->center()));
            const std::optional<AccessibleNode> panel = waitForWindow();
            QVERIFY2(panel, qPrintable(seen().dump()));
            const double share = drawnShare(*panel, QStringLiteral("quick-panel"));
            QVERIFY2(share < undrawnShare, qPrintable(QString::number(share)));
            QVERIFY(click(ZavikLocalizer::text(ZavikLocalizationKey::openZavik, m_journey.language)));
        }
        const std::optional<AccessibleNode> window = waitForWindow(phrase(QStringLiteral("欢迎使用 Zavik")));
        QVERIFY2(window, qPrintable(seen().dump()));
        const double share = drawnShare(*window, QStringLiteral("first-start"));
        QVERIFY2(share < undrawnShare, qPrintable(QString::number(share)));
    }

    // Through the steps of the onboarding, choosing two more folders in one dialog.
    void onboarding()
    {
        QVERIFY(click(phrase(QStringLiteral("开始设置"))));
        QVERIFY(click(phrase(QStringLiteral("继续"))));
        QDir home(m_home.path());
        QVERIFY(home.mkpath(QStringLiteral("Inbox")) && home.mkpath(QStringLiteral("Scans")));
        m_chooser->uris = {QUrl::fromLocalFile(homePath(QStringLiteral("Inbox"))).toString(),
                           QUrl::fromLocalFile(homePath(QStringLiteral("Scans"))).toString()};
        QVERIFY(click(phrase(QStringLiteral("添加其他文件夹…"))));
        const bool bothListed = waitFor(QStringLiteral("Scans"), QStringLiteral("list item"), 5'000).has_value() &&
                                waitFor(QStringLiteral("Inbox"), QStringLiteral("list item"), 5'000).has_value();
        screenshot(*waitForWindow(), QStringLiteral("onboarding-folders"));
        // A dialog for one folder that opened instead is left as a user leaves it.
        if (m_chooser->titles.isEmpty()) {
            QVERIFY(XDisplay::key(QStringLiteral("Escape")));
            QTest::qWait(500);
        }
        QVERIFY(click(phrase(QStringLiteral("继续"))));
        QVERIFY(click(phrase(QStringLiteral("进入 Zavik"))));
        QVERIFY(bothListed);
    }

    // The main window shows the rules page, drawn.
    void rulesPage()
    {
        QVERIFY(waitFor(phrase(QStringLiteral("新建规则")), QStringLiteral("push button")));
        const std::optional<AccessibleNode> window = waitForWindow();
        QVERIFY(window);
        m_mainWindow = *window;
        const double share = drawnShare(*m_mainWindow, QStringLiteral("rules-page"));
        QVERIFY2(share < undrawnShare, qPrintable(QString::number(share)));
    }

    // A new rule, written in the editor: "extension is pdf" moves to "Docs"; the starter rule for PDFs is
    // switched off so that the new one decides.
    void newRule()
    {
        QVERIFY(click(phrase(QStringLiteral("PDF 归入文档")), QStringLiteral("check box")));
        QVERIFY(click(phrase(QStringLiteral("新建规则")), QStringLiteral("push button")));
        QVERIFY(click(phrase(QStringLiteral("自定义规则"))));
        QVERIFY(waitFor(phrase(QStringLiteral("新规则")), QStringLiteral("check box")));
        QVERIFY(clickLast(phrase(QStringLiteral("展开规则"))));
        QVERIFY(typeInto(phrase(QStringLiteral("规则名称")), QStringLiteral("PDFs to Docs")));
        QVERIFY(typeInto(phrase(QStringLiteral("例如 pdf, docx, md")), QStringLiteral("pdf")));
        QVERIFY(typeInto(phrase(QStringLiteral("目标文件夹，例如 文档/PDF")), QStringLiteral("Docs")));
        QVERIFY(waitFor(QStringLiteral("PDFs to Docs"), QStringLiteral("check box")));
        screenshot(*m_mainWindow, QStringLiteral("new-rule"));
    }

    // The rule's Dry Run lists the four PDFs of the watched folders; every one lies in a folder made today,
    // so each is marked protected until the user releases it.
    void dryRun()
    {
        QVERIFY(click(phrase(QStringLiteral("Dry Run")), QStringLiteral("push button")));
        QVERIFY2(waitFor(phrase(QStringLiteral("确认执行")), QStringLiteral("push button")), qPrintable(seen().dump()));
        QTRY_COMPARE_WITH_TIMEOUT(planRows().size(), 4, patienceMs);
        QStringList listed;
        for (const AccessibleEntry &row : planRows()) {
            listed.append(row.name);
            m_planned.insert(row.name, row.description);
        }
        listed.sort();
        QCOMPARE(listed, QStringList({QStringLiteral("Quarterly Report.pdf"), QStringLiteral("invoice-2026-11.pdf"),
                                      QStringLiteral("slides.pdf"), QStringLiteral("ticket.PDF")}));
        screenshot(*m_mainWindow, QStringLiteral("dry-run"));
        QVERIFY(waitFor(metric(QStringLiteral("受保护"), 4)));
    }

    // The user releases every protected plan in the panel, with the box in the row's action column: that is
    // the confirmation the new folders need.
    void releaseProtected()
    {
        // The list shows a few rows at a time: release what shows, then scroll on with the wheel.
        const std::optional<AccessibleEntry> confirm =
            waitFor(phrase(QStringLiteral("确认执行")), QStringLiteral("push button"));
        QVERIFY(confirm);
        const QRect panel = m_bus->extents(confirm->node);
        QSet<QString> released;
        for (int page = 0; page < 6 && released.size() < 4; ++page) {
            for (const AccessibleEntry &row : planRows()) {
                const QRect file = m_bus->extents(row.node);
                if (released.contains(row.name) || file.bottom() >= panel.top() - 40 || file.top() < 0) continue;
                QVERIFY(XDisplay::click(QPoint(file.right() + actionColumnOffset, file.center().y())));
                released.insert(row.name);
                QTest::qWait(200);
            }
            const QRect first = m_bus->extents(planRows().constFirst().node);
            QVERIFY(XDisplay::scroll(QPoint(first.center().x(), first.center().y()), 3));
            QTest::qWait(400);
        }
        QCOMPARE(released.size(), 4);
        screenshot(*m_mainWindow, QStringLiteral("dry-run-released"));
    }

    // Confirm & Run moves exactly the listed files, each to the place the Dry Run showed, unchanged.
    void confirmAndRun()
    {
        m_foldersBefore = userEntriesBelow(m_home.path(), QDir::Dirs);
        QVERIFY(click(phrase(QStringLiteral("确认执行")), QStringLiteral("push button")));
        QVERIFY(waitFor(phrase(QStringLiteral("撤销本次整理")), QStringLiteral("push button")));
        screenshot(*m_mainWindow, QStringLiteral("run"));
        const QMap<QString, QByteArray> after = filesBelow(m_home.path());
        m_moved = movedAsPlanned(after);
        QVERIFY2(m_moved, qPrintable(QStringList(after.keys()).join(u", ")));
    }

    // Undo from the run's own panel puts every file back as it was and takes away the folders the run made.
    void undo()
    {
        QVERIFY2(m_moved, "the run moved nothing to undo");
        QVERIFY(click(phrase(QStringLiteral("撤销本次整理")), QStringLiteral("push button")));
        // The screenshot is taken before the verdict, so a failed undo shows what the window said.
        QTest::qWaitFor([&] { return filesBelow(m_home.path()) == m_homeBefore; }, patienceMs);
        screenshot(*m_mainWindow, QStringLiteral("undo"));
        QCOMPARE(filesBelow(m_home.path()), m_homeBefore);
        QVERIFY(click(phrase(QStringLiteral("完成")), QStringLiteral("push button")));
        QCOMPARE(userEntriesBelow(m_home.path(), QDir::Dirs), m_foldersBefore);
    }

    // The history page, reached through the window's page switch, redoes the organisation: the files are
    // where the run put them.
    void historyAndRedo()
    {
        QVERIFY2(m_moved, "the run moved nothing to redo");
        QVERIFY(click(ZavikLocalizer::text(ZavikLocalizationKey::statusHistory, m_journey.language)));
        const std::optional<AccessibleEntry> redo =
            waitFor(phrase(QStringLiteral("重做上次整理")), QStringLiteral("push button"), patienceMs, Greyed::waitedOut);
        QVERIFY2(redo, qPrintable(seen().dump()));
        restingArea(redo->node);
        screenshot(*m_mainWindow, QStringLiteral("history"));
        QVERIFY(clickAt(redo->node));
        QTRY_VERIFY_WITH_TIMEOUT(movedAsPlanned(filesBelow(m_home.path())), patienceMs);
    }

    // The session ends as a logout ends it: the program saves and leaves without an error, and its views said
    // nothing on the way (a binding loop on a real desktop shows only here).
    void quit()
    {
        QCOMPARE(m_program->terminate(), 0);
        const QStringList viewWarnings =
            m_program->errorOutput().split(u'\n').filter(QRegularExpression(QStringLiteral("^qrc:|QML ")));
        QVERIFY2(viewWarnings.isEmpty(), qPrintable(viewWarnings.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestFirstTenMinutes)
#include "tst_first_ten_minutes.moc"
