#pragma once

#include "model/zavik_language.h"
#include "store/zavik_store.h"
#include "updates/zavik_update_service.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the update badge shows for one state of the update service.
struct UpdateBadgeLook {
    QString symbol;
    QString label;
    QString help;

    bool operator==(const UpdateBadgeLook &) const = default;
};

// "Download 42%": a download's progress (0…1) as a whole percentage, rounded half away from zero, in one
// phrase of `language`.
QString downloadProgressText(double progress, ZavikLanguage language);

// The badge's look: ready beats downloading, a known progress beats the plain download text, and the
// tooltip never shows a percentage. `progress` counts only while downloading.
UpdateBadgeLook updateBadgeLook(const QString &version, bool isDownloading, std::optional<double> progress,
                                bool isReadyToInstall, ZavikLanguage language);

// Calls `changed` of `receiver` whenever what an update badge or row shows may have changed: the offered version,
// the download and its progress, the restart waiting.
template <typename Receiver> void followUpdateState(ZavikUpdateService *service, Receiver *receiver,
                                                    void (Receiver::*changed)())
{
    for (const auto signal :
         {&ZavikUpdateService::availableVersionChanged, &ZavikUpdateService::isDownloadingUpdateChanged,
          &ZavikUpdateService::updateDownloadProgressChanged, &ZavikUpdateService::isUpdateReadyToInstallChanged})
        QObject::connect(service, signal, receiver, changed);
}

// The badge in the main window's corner, on the update service: shown while a version is offered; a
// press hands over to the service, which downloads, or installs and restarts.
class UpdateBadgePresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ZavikUpdateService *updateService READ updateService WRITE setUpdateService NOTIFY storeChanged)
    Q_PROPERTY(bool isShown READ isShown NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString help READ help NOTIFY changed)

public:
    explicit UpdateBadgePresentation(QObject *parent = nullptr);

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    ZavikUpdateService *updateService() const { return m_updateService; }
    void setUpdateService(ZavikUpdateService *service);

    bool isShown() const;
    UpdateBadgeLook look() const;
    QString symbol() const { return look().symbol; }
    QString label() const { return look().label; }
    QString help() const { return look().help; }

    Q_INVOKABLE void activate();

Q_SIGNALS:
    void storeChanged();
    void changed();

private:
    QPointer<ZavikStore> m_store;
    QPointer<ZavikUpdateService> m_updateService;
};
