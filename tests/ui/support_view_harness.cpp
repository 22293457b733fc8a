#include "ui/support_view_harness.h"

#include "ui/kit/color_scheme.h"
#include "ui/shell/store_singleton.h"

#include <QDir>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(Zavik_UiPlugin)

namespace {

// Counts what the engine would fetch over the network and lets nothing through.
class CountingNetworkAccess : public QNetworkAccessManager {
public:
    explicit CountingNetworkAccess(std::shared_ptr<std::atomic_int> count, QObject *parent)
        : QNetworkAccessManager(parent), m_count(std::move(count))
    {
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        ++*m_count;
        QNetworkRequest blocked(request);
        blocked.setUrl(QUrl(QStringLiteral("data:,")));
        return QNetworkAccessManager::createRequest(op, blocked, data);
    }

private:
    std::shared_ptr<std::atomic_int> m_count;
};

class CountingNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    explicit CountingNetworkFactory(std::shared_ptr<std::atomic_int> count) : m_count(std::move(count)) {}
    QNetworkAccessManager *create(QObject *parent) override { return new CountingNetworkAccess(m_count, parent); }

private:
    std::shared_ptr<std::atomic_int> m_count;
};

QString screenshotFolder()
{
    const QString folder = qEnvironmentVariable("ZAVIK_SCREENSHOTS", QDir::current().filePath(QStringLiteral("screenshots")));
    QDir().mkpath(folder);
    return folder;
}

QString describe(const QQuickItem *item)
{
    for (const char *name : {"text", "title"}) {
        const QString value = item->property(name).toString();
        if (!value.isEmpty())
            return value;
    }
    const QString accessible = item->property("Accessible.name").toString();
    if (!item->objectName().isEmpty())
        return item->objectName();
    return accessible.isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : accessible;
}

bool effectivelyVisible(const QQuickItem *item)
{
    return item->isVisible() && item->opacity() > 0 && item->width() > 0 && item->height() > 0;
}

void collect(QQuickItem *item, QList<QQuickItem *> &out)
{
    out.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, out);
}

} // namespace

void prepareViewTestEnvironment()
{
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    // The threaded render loop (chosen on a GL display) drives animations with a clock of its own.
    qputenv("QSG_RENDER_LOOP", "basic");
    // Each tick of the clock then moves animations one 16 ms frame, however long the test took between ticks
    // (otherwise the wall time between two animations leaks into the next one).
}

QString ViewLook::suffix() const
{
    QString result = QStringLiteral("%1-%2").arg(dark ? u"dark" : u"light", zavik::rawValue(language));
    if (reduceTransparency)
        result += QStringLiteral("-opaque");
    return result;
}

QList<ViewLook> reviewedLooks(bool alsoOpaque)
{
    QList<ViewLook> looks;
    for (const bool dark : {false, true})
        for (const ZavikLanguage language : {ZavikLanguage::english, ZavikLanguage::german, ZavikLanguage::japanese})
            for (const bool reduce : {false, true})
                if (!reduce || alsoOpaque)
                    looks.append({dark, language, reduce});
    return looks;
}

ViewHarness::ViewHarness(ViewLook look)
    : m_look(look)
{
    m_clock.install();
    ZavikColorScheme::shared().force(look.dark, look.reduceTransparency);
    m_fixture.store->setAppLanguage(look.language);
    StoreSingleton::setInstance(m_fixture.store.get());
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine->setNetworkAccessManagerFactory(new CountingNetworkFactory(m_networkRequests));
    m_window = std::make_unique<QQuickWindow>();
    m_window->setColor(look.dark ? QColor(28, 28, 30) : QColor(236, 236, 238));
}

ViewHarness::~ViewHarness()
{
    m_root.reset();
    m_window.reset();
    m_engine.reset();
    m_clock.uninstall();
    ZavikColorScheme::shared().force(std::nullopt, std::nullopt);
}

QQuickItem *ViewHarness::loadModuleFile(const QString &fileName, QSize size, const QVariantMap &properties)
{
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Zavik/Ui/") + fileName));
    return load(component, size, properties);
}

QQuickItem *ViewHarness::loadTestFile(const QString &fileName, QSize size, const QVariantMap &properties)
{
    const QDir sources(qEnvironmentVariable("ZAVIK_UI_TEST_SOURCES"));
    QQmlComponent component(m_engine.get(), QUrl::fromLocalFile(sources.filePath(fileName)));
    return load(component, size, properties);
}

QQuickItem *ViewHarness::loadInline(const QByteArray &qml, QSize size, const QVariantMap &properties)
{
    QQmlComponent component(m_engine.get());
    component.setData(qml, QUrl(QStringLiteral("file:///inline/View.qml")));
    return load(component, size, properties);
}

QQuickItem *ViewHarness::load(QQmlComponent &component, QSize size, const QVariantMap &properties)
{
    if (component.isLoading())
        if (!QTest::qWaitFor([&component] { return !component.isLoading(); }, 5000))
            QTest::qFail("the component never finished loading", __FILE__, __LINE__);
    if (component.isError()) {
        QTest::qFail(qPrintable(component.errorString()), __FILE__, __LINE__);
        return nullptr;
    }
    QObject *created = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(created);
    if (!item) {
        delete created;
        QTest::qFail(qPrintable(QStringLiteral("not a visual item: ") + component.errorString()), __FILE__, __LINE__);
        return nullptr;
    }
    m_root.reset(item);
    m_window->resize(size);
    item->setParentItem(m_window->contentItem());
    item->setSize(QSizeF(size));
    m_window->show();
    settle();
    return item;
}

void ViewHarness::settle()
{
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        QTest::qFail("the window was never exposed", __FILE__, __LINE__);
    // Polish and layouts run before the frame that grabWindow renders.
    QCoreApplication::processEvents();
    settleAnimations();
    m_window->grabWindow();
}

void ViewHarness::advanceAnimations(std::chrono::milliseconds time)
{
    constexpr std::chrono::milliseconds frame(16);
    for (std::chrono::milliseconds passed(0); passed < time; passed += frame) {
        m_clock.advanceBy(std::min(frame, time - passed));
        QCoreApplication::processEvents();
    }
}

void ViewHarness::settleAnimations()
{
    constexpr std::chrono::milliseconds frame(16);
    // Animations started by the last events (a Behavior, a state change) start the clock first.
    QCoreApplication::processEvents();
    for (int frames = 0; m_clock.isRunning() && frames < 250; ++frames) {
        m_clock.advanceBy(frame);
        QCoreApplication::processEvents();
    }
}

QImage ViewHarness::screenshot(const QString &view, const QString &state)
{
    QCoreApplication::processEvents();
    settleAnimations();
    QImage image = m_window->grabWindow();
    const QString path = QDir(screenshotFolder()).filePath(QStringLiteral("%1-%2-%3.png").arg(view, state, m_look.suffix()));
    if (!image.save(path))
        QTest::qFail(qPrintable(QStringLiteral("could not write ") + path), __FILE__, __LINE__);
    return image;
}

QStringList ViewHarness::clippedTexts() const
{
    QList<QQuickItem *> items;
    collect(m_window->contentItem(), items);
    QStringList clipped;
    for (QQuickItem *item : items) {
        if (!item->inherits("QQuickText") || !effectivelyVisible(item))
            continue;
        // Qt::ElideNone is 3, not 0.
        const bool elides = item->property("elide").toInt() != Qt::ElideNone;
        const bool wraps = item->property("wrapMode").toInt() != 0;
        const qreal needed = item->property("implicitWidth").toReal();
        if (!elides && !wraps && needed > item->width() + 0.5)
            clipped.append(describe(item));
        // A text laid out wider than everything around it is cut by the window too.
        const QPointF right = item->mapToScene(QPointF(std::min(needed, item->width()), 0));
        if (!elides && right.x() > m_window->width() + 0.5)
            clipped.append(describe(item));
    }
    clipped.removeDuplicates();
    return clipped;
}

QStringList ViewHarness::stretchedTexts() const
{
    QList<QQuickItem *> items;
    collect(m_window->contentItem(), items);
    QStringList stretched;
    for (QQuickItem *item : items) {
        if (!item->inherits("QQuickText") || !effectivelyVisible(item) || !item->parentItem()) continue;
        const bool inLayout = item->parentItem()->inherits("QQuickLayout");
        const bool topAligned = item->property("verticalAlignment").toInt() == Qt::AlignTop;
        if (inLayout && topAligned && item->height() > item->property("implicitHeight").toReal() + 2)
            stretched.append(describe(item));
    }
    return stretched;
}

QStringList ViewHarness::truncatedTexts() const
{
    QList<QQuickItem *> items;
    collect(m_window->contentItem(), items);
    QStringList truncated;
    for (QQuickItem *item : items) {
        if (item->inherits("QQuickText") && effectivelyVisible(item) && item->property("truncated").toBool())
            truncated.append(describe(item));
    }
    return truncated;
}

QStringList ViewHarness::unreachableByTab()
{
    QList<QQuickItem *> items;
    collect(m_window->contentItem(), items);
    QList<QQuickItem *> controls;
    for (QQuickItem *item : items) {
        bool shown = item->isEnabled();
        for (QQuickItem *up = item; up && shown; up = up->parentItem())
            shown = up->isVisible() && up->opacity() > 0;
        if (shown && item->activeFocusOnTab())
            controls.append(item);
    }
    QSet<QQuickItem *> reached;
    m_window->requestActivate();
    m_window->contentItem()->forceActiveFocus();
    for (int press = 0; press < 2 * controls.size() + 2; ++press) {
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        if (QQuickItem *focused = m_window->activeFocusItem())
            reached.insert(focused);
    }
    QStringList missing;
    for (QQuickItem *control : controls) {
        if (!reached.contains(control))
            missing.append(describe(control));
    }
    return missing;
}

QStringList ViewHarness::userFacingFaults()
{
    QStringList faults;
    for (const QString &text : clippedTexts())
        faults.append(QStringLiteral("clipped: ") + text);
    for (const QString &text : truncatedTexts())
        faults.append(QStringLiteral("truncated: ") + text);
    for (const QString &text : stretchedTexts())
        faults.append(QStringLiteral("stretched: ") + text);
    for (const QString &control : unreachableByTab())
        faults.append(QStringLiteral("not reached by Tab: ") + control);
    return faults;
}

void ViewHarness::failOnAnyWarning()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}
