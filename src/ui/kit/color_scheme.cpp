#include "ui/kit/color_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>
#include <QQuickWindow>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString schemeKey = QStringLiteral("color-scheme");
const QString contrastKey = QStringLiteral("contrast");
const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// The portal's Read answers a variant that older portals wrap in a second one.
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

std::optional<bool> environmentFlag(const char *name, const QString &trueValue, const QString &falseValue)
{
    const QString value = qEnvironmentVariable(name).trimmed().toLower();
    if (value == trueValue)
        return true;
    if (value == falseValue)
        return false;
    return std::nullopt;
}

bool paletteLooksDark()
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

// Whether Qt Quick draws with its software renderer. QQuickWindow::graphicsApi() cannot tell: it names the
// hardware interface the scene graph would use even where the software backend was chosen. The backend's
// name can: the program's choice before the first window, Qt's own once one exists, and before that the
// variables by which Qt lets a user choose it.
bool drawsWithSoftwareRenderer()
{
    QString backend = QQuickWindow::sceneGraphBackend();
    for (const char *variable : {"QMLSCENE_DEVICE", "QT_QUICK_BACKEND"})
        if (backend.isEmpty()) backend = qEnvironmentVariable(variable);
    return backend == u"software" || backend == u"softwarecontext";
}

} // namespace

ZavikColorScheme &ZavikColorScheme::shared()
{
    // Lives as long as the process.
    static ZavikColorScheme *instance = new ZavikColorScheme(QDBusConnection::sessionBus());
    return *instance;
}

ZavikColorScheme *ZavikColorScheme::create(QQmlEngine *, QJSEngine *)
{
    ZavikColorScheme *scheme = &shared();
    QJSEngine::setObjectOwnership(scheme, QJSEngine::CppOwnership);
    return scheme;
}

ZavikColorScheme::ZavikColorScheme(const QDBusConnection &bus, QObject *parent)
    : QObject(parent),
      m_bus(bus),
      m_environmentDark(environmentFlag("ZAVIK_COLOR_SCHEME", QStringLiteral("dark"), QStringLiteral("light"))),
      m_environmentReduceTransparency(
          environmentFlag("ZAVIK_REDUCE_TRANSPARENCY", QStringLiteral("1"), QStringLiteral("0"))),
      m_environmentReduceMotion(environmentFlag("ZAVIK_REDUCE_MOTION", QStringLiteral("1"), QStringLiteral("0")))
{
    if (qApp) {
        m_paletteDark = paletteLooksDark();
        qApp->installEventFilter(this);
    }
    if (m_bus.isConnected()) {
        // The bus looks the slot's argument types up by name, and nothing may have named QDBusVariant yet
        // this early in the process: unnamed, the subscription silently never delivers.
        qRegisterMetaType<QDBusVariant>();
        // Any sender on the portal's path: the portal may start (and take its name) after we do.
        m_bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
        readPortal(appearanceNamespace, schemeKey);
        readPortal(appearanceNamespace, contrastKey);
        readPortal(interfaceNamespace, animationsKey);
    }
    update();
}

Appearance ZavikColorScheme::appearance() const
{
    return m_appearance;
}

bool ZavikColorScheme::dark() const
{
    return drawsDark(m_appearance);
}

bool ZavikColorScheme::reduceTransparency() const
{
    return m_reduceTransparency;
}

void ZavikColorScheme::force(std::optional<bool> dark, std::optional<bool> reduceTransparency)
{
    m_forcedDark = dark;
    m_forcedReduceTransparency = reduceTransparency;
    update();
}

bool ZavikColorScheme::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        m_paletteDark = paletteLooksDark();
        update();
    }
    return QObject::eventFilter(watched, event);
}

// Asked asynchronously: start-up never waits on a portal that is slow to answer.
void ZavikColorScheme::readPortal(const QString &settingsNamespace, const QString &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << settingsNamespace << key;
    ++m_pendingReads;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, settingsNamespace, key](QDBusPendingCallWatcher *finished) {
                portalAnswered(settingsNamespace, key, finished);
            });
}

void ZavikColorScheme::portalAnswered(const QString &settingsNamespace, const QString &key,
                                      QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    --m_pendingReads;
    const QDBusPendingReply<QVariant> reply = *watcher;
    if (reply.isError())
        return; // no portal, or it does not know the key: the palette decides
    setPortalValue(settingsNamespace, key, reply.value());
}

void ZavikColorScheme::portalSettingChanged(const QString &settingsNamespace, const QString &key,
                                            const QDBusVariant &value)
{
    setPortalValue(settingsNamespace, key, value.variant());
}

void ZavikColorScheme::setPortalValue(const QString &settingsNamespace, const QString &key, const QVariant &value)
{
    if (settingsNamespace == interfaceNamespace) {
        if (key != animationsKey) return;
        const QVariant animations = unwrapped(value);
        if (animations.metaType() != QMetaType::fromType<bool>()) return;
        m_portalAnimationsOff = !animations.toBool();
        update();
        return;
    }
    if (settingsNamespace != appearanceNamespace) return;
    bool ok = false;
    const uint number = unwrapped(value).toUInt(&ok);
    if (!ok)
        return;
    if (key == schemeKey)
        m_portalScheme = int(number);
    else if (key == contrastKey)
        m_portalHighContrast = number == 1;
    update();
}

void ZavikColorScheme::update()
{
    bool isDark = m_paletteDark;
    if (m_portalScheme == preferDark)
        isDark = true;
    else if (m_portalScheme == preferLight)
        isDark = false;
    isDark = m_forcedDark.value_or(m_environmentDark.value_or(isDark));
    // The software renderer blurs nothing: its materials are the flat ones of reduced transparency.
    const bool reduce = m_forcedReduceTransparency.value_or(
        m_environmentReduceTransparency.value_or(m_portalHighContrast || drawsWithSoftwareRenderer()));
    Appearance appearance = isDark ? Appearance::dark : Appearance::light;
    if (m_portalHighContrast)
        appearance = isDark ? Appearance::highContrastDark : Appearance::highContrastLight;
    const bool reduceMotion = m_environmentReduceMotion.value_or(m_portalAnimationsOff);
    if (appearance == m_appearance && reduce == m_reduceTransparency && reduceMotion == m_reduceMotion)
        return;
    m_appearance = appearance;
    m_reduceTransparency = reduce;
    m_reduceMotion = reduceMotion;
    Q_EMIT changed();
}
