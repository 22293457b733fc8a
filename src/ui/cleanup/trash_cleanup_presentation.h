#pragma once

#include "model/cleanup_policy.h"
#include "store/zavik_store.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The Trash clean-up panel's decisions. Every control writes one field of the store's clean-up policy;
// the presentation watches that policy by value from the moment it is shown and reports each real change
// once (to `cleanupPolicyDidChange`, which saves it and schedules the evaluation), also a change made
// elsewhere while the panel is open. The amount fields hand in every keystroke: an amount that deletes no
// more than the one in force when typing began is stored at once; a smaller one (the "1" on the way to
// "15") waits until typing ends (Return, focus leaving, the panel closing or going away), so a half-typed
// amount never starts an evaluation that deletes for good, and closing the panel in any way keeps it.
class TrashCleanupPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool retentionEnabled READ retentionEnabled NOTIFY policyChanged)
    Q_PROPERTY(QString retentionAmountText READ retentionAmountText NOTIFY policyChanged)
    Q_PROPERTY(int retentionUnit READ retentionUnit NOTIFY policyChanged)
    Q_PROPERTY(QString retentionUnitTitle READ retentionUnitTitle NOTIFY textsChanged)
    Q_PROPERTY(bool sizeLimitEnabled READ sizeLimitEnabled NOTIFY policyChanged)
    Q_PROPERTY(QString sizeAmountText READ sizeAmountText NOTIFY policyChanged)
    Q_PROPERTY(int sizeUnit READ sizeUnit NOTIFY policyChanged)
    Q_PROPERTY(QString sizeUnitTitle READ sizeUnitTitle NOTIFY policyChanged)
    // 0 keep in the Trash, 1 clean now.
    Q_PROPERTY(int oversizedBehavior READ oversizedBehavior NOTIFY policyChanged)
    Q_PROPERTY(bool appSweepEnabled READ appSweepEnabled NOTIFY policyChanged)
    Q_PROPERTY(bool diskImageAutoEjectEnabled READ diskImageAutoEjectEnabled NOTIFY policyChanged)
    Q_PROPERTY(bool isAccessBlocked READ isAccessBlocked NOTIFY accessChanged)
    Q_PROPERTY(QString accessWarningMessage READ accessWarningMessage NOTIFY textsChanged)
    // The unit menus' items in menu order: hour…year translated, then "MB" and "GB" as they are.
    Q_PROPERTY(QStringList retentionUnitTitles READ retentionUnitTitles NOTIFY textsChanged)
    Q_PROPERTY(QStringList sizeUnitTitles READ sizeUnitTitles CONSTANT)
    Q_PROPERTY(QStringList oversizedTitles READ oversizedTitles NOTIFY textsChanged)
    // The panel's fixed texts by role: title, closeHelp, accessTitle, accessButton, retentionTitle,
    // retentionDetail, sizeTitle, sizeDetail, oversizedTitle, oversizedDetail, appSweepTitle, appSweepDetail,
    // diskImageTitle, diskImageDetail, emptyFolderTitle, emptyFolderDetail, scan.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

public:
    using PolicyChangedCall = std::function<void(ZavikStore &)>;
    using FolderOpener = std::function<void(const QUrl &folder)>;
    // Lists the Trash folders again to name the one that is refused (by default the scanner on the pool).
    using TrashProbe = std::function<QFuture<TrashScanResult>()>;

    explicit TrashCleanupPresentation(QObject *parent = nullptr);
    // A panel let go while an amount was being typed still stores it.
    ~TrashCleanupPresentation() override;

    // What a reported change calls (by default the store's `cleanupPolicyDidChange`) and how the access
    // warning's button opens a folder (by default the desktop's handler); tests hand in their own.
    void setPolicyChangedCall(PolicyChangedCall call) { m_policyChanged = std::move(call); }
    void setFolderOpener(FolderOpener opener) { m_openFolder = std::move(opener); }
    void setTrashProbe(TrashProbe probe) { m_probeTrash = std::move(probe); }

    // The first Trash folder that exists but could not be listed, when that is what kept the scan out.
    static QString blockedTrashFolder(const TrashScanResult &result);
    const QString &blockedFolderPath() const { return m_blockedFolderPath; }

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);

    bool retentionEnabled() const { return policy().trashDeleteOlderThanEnabled; }
    // Amounts are shown as stored, also one outside 1…9999 that older state may hold.
    QString retentionAmountText() const { return QString::number(policy().trashMinimumAgeValue); }
    int retentionUnit() const { return int(policy().trashMinimumAgeUnit); }
    QString retentionUnitTitle() const;
    bool sizeLimitEnabled() const { return policy().trashSizeLimitEnabled; }
    QString sizeAmountText() const { return QString::number(policy().trashMaximumSizeValue); }
    int sizeUnit() const { return int(policy().trashMaximumSizeUnit); }
    QString sizeUnitTitle() const { return sizeUnitTitles().value(sizeUnit()); }
    int oversizedBehavior() const { return int(policy().trashOversizedItemBehavior); }
    bool appSweepEnabled() const { return policy().appSweepEnabled; }
    bool diskImageAutoEjectEnabled() const { return policy().diskImageAutoEjectEnabled; }
    bool isAccessBlocked() const { return m_store && m_store->isTrashAccessBlocked(); }
    QString accessWarningMessage() const;
    QStringList retentionUnitTitles() const;
    static QStringList sizeUnitTitles() { return {QStringLiteral("MB"), QStringLiteral("GB")}; }
    QStringList oversizedTitles() const;
    QVariantMap texts() const;

    // Switches, unit menus and the segment write at once.
    Q_INVOKABLE void setRetentionEnabled(bool on);
    Q_INVOKABLE void setRetentionUnit(int unit);
    Q_INVOKABLE void setSizeLimitEnabled(bool on);
    Q_INVOKABLE void setSizeUnit(int unit);
    Q_INVOKABLE void setOversizedBehavior(int behavior);
    Q_INVOKABLE void setAppSweepEnabled(bool on);
    Q_INVOKABLE void setDiskImageAutoEjectEnabled(bool on);
    // The amount fields' text on each keystroke; true when the amount was taken (stored, or waiting for
    // typing to end).
    Q_INVOKABLE bool typeRetentionAmount(const QString &text);
    Q_INVOKABLE bool typeSizeAmount(const QString &text);
    // The amount fields' text when editing ends; true when it was taken, false when the field must show
    // the stored amount again. Typing ends with it.
    Q_INVOKABLE bool commitRetentionAmount(const QString &text);
    Q_INVOKABLE bool commitSizeAmount(const QString &text);
    // Typing ends without a text of its own (the panel closes): a waiting amount is stored.
    Q_INVOKABLE void finishTyping();
    // Opens the folder that holds the Trash folder the last refresh could not read.
    Q_INVOKABLE void openBlockedTrashFolder();

Q_SIGNALS:
    void storeChanged();
    void policyChanged();
    void accessChanged();
    void textsChanged();

private:
    const CleanupPolicy &policy() const;
    QString phrase(const QString &source) const;
    void edit(const std::function<void(CleanupPolicy &)> &change);
    bool typeAmount(const QString &text, qint64 CleanupPolicy::*field);
    bool commitAmount(const QString &text, qint64 CleanupPolicy::*field);
    void presentedChanged();
    void storePolicyChanged();
    void followAccess();

    QPointer<ZavikStore> m_store;
    // The policy as last reported (or first shown); a change is reported only when the store's differs.
    std::optional<CleanupPolicy> m_reportedPolicy;
    PolicyChangedCall m_policyChanged;
    FolderOpener m_openFolder;
    TrashProbe m_probeTrash;
    QString m_blockedFolderPath;
    quint64 m_probeGeneration = 0;
    // The amount being typed: its field, the amount in force when typing began, the last one taken.
    struct TypedAmount {
        qint64 CleanupPolicy::*field = nullptr;
        qint64 inForce = 0;
        qint64 typed = 0;
    };
    std::optional<TypedAmount> m_typed;
    QList<QMetaObject::Connection> m_connections;
};
