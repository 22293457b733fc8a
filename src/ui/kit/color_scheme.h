#pragma once

#include "ui/kit/palette_table.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QDBusPendingCallWatcher;

// The desktop's light or dark preference and whether to reduce transparency, followed live.
// The settings portal decides where it answers; otherwise the application palette's lightness does.
// Transparency is reduced under high contrast and wherever windows are drawn by the software renderer.
// ZAVIK_COLOR_SCHEME=light|dark and ZAVIK_REDUCE_TRANSPARENCY=1 override both. Motion is reduced where the
// desktop turned animations off (GNOME's enable-animations through the portal) or ZAVIK_REDUCE_MOTION=1 says so.
class ZavikColorScheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ColorScheme)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY changed)

public:
    // The portal's preference values.
    enum PortalScheme { noPreference = 0, preferDark = 1, preferLight = 2 };

    static ZavikColorScheme &shared();

    // Follows the portal on `bus`; the shared instance uses the session bus.
    explicit ZavikColorScheme(const QDBusConnection &bus, QObject *parent = nullptr);

    Appearance appearance() const;
    bool dark() const;
    bool reduceTransparency() const;
    bool reduceMotion() const { return m_reduceMotion; }

    // Whether a read of the portal is still unanswered.
    bool isReadingPortal() const { return m_pendingReads > 0; }

    // Set by the view tests for each case; nullopt returns to the desktop's answer.
    void force(std::optional<bool> dark, std::optional<bool> reduceTransparency);

    static ZavikColorScheme *create(class QQmlEngine *, class QJSEngine *);

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void portalSettingChanged(const QString &settingsNamespace, const QString &key, const QDBusVariant &value);

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void readPortal(const QString &settingsNamespace, const QString &key);
    void portalAnswered(const QString &settingsNamespace, const QString &key, QDBusPendingCallWatcher *watcher);
    void setPortalValue(const QString &settingsNamespace, const QString &key, const QVariant &value);
    void update();

    QDBusConnection m_bus;
    int m_pendingReads = 0;
    std::optional<int> m_portalScheme;
    bool m_portalHighContrast = false;
    bool m_paletteDark = false;
    std::optional<bool> m_environmentDark;
    std::optional<bool> m_environmentReduceTransparency;
    std::optional<bool> m_forcedDark;
    std::optional<bool> m_forcedReduceTransparency;
    Appearance m_appearance = Appearance::light;
    bool m_reduceTransparency = false;
    bool m_portalAnimationsOff = false;
    std::optional<bool> m_environmentReduceMotion;
    bool m_reduceMotion = false;
};
