#pragma once

#include "cleanup/empty_folder_scanner.h"
#include "model/cancellation_token.h"
#include "store/record_list_model.h"
#include "store/zavik_store.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The empty-folder clean-up panel's decisions: the scan of the chosen roots, the found folders, the ticks,
// which actions are enabled and the texts. The presenter makes it with the store and the roots; the
// first scan starts once both are there, and a change of the roots' paths starts another. The list is
// replaced only when a scan ends, never while the user ticks.
class EmptyFolderCleanupPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QList<QUrl> roots READ roots WRITE setRoots NOTIFY rootsChanged)
    Q_PROPERTY(RecordListModelBase *records READ recordsModel CONSTANT)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
    Q_PROPERTY(bool isCleaning READ isCleaning NOTIFY changed)
    Q_PROPERTY(int recordCount READ recordCount NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    // Raised at every change of the ticks, so that rows read `isSelected` again.
    Q_PROPERTY(int selectionRevision READ selectionRevision NOTIFY changed)
    Q_PROPERTY(bool canRescan READ canRescan NOTIFY changed)
    Q_PROPERTY(bool canSelectAll READ canSelectAll NOTIFY changed)
    Q_PROPERTY(bool canInvert READ canInvert NOTIFY changed)
    Q_PROPERTY(bool canClean READ canClean NOTIFY changed)
    Q_PROPERTY(QString rootsText READ rootsText NOTIFY rootsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString cleanTitle READ cleanTitle NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    using Scanner = std::function<QFuture<QList<EmptyFolderRecord>>(
        const QList<QUrl> &roots, const QList<QUrl> &excludedFolders, const zavik::CancellationToken &cancellation)>;
    using Cleaner = std::function<QFuture<bool>(const QList<EmptyFolderRecord> &records)>;
    using Revealer = std::function<void(const QUrl &folder)>;

    explicit EmptyFolderCleanupPresentation(QObject *parent = nullptr);
    ~EmptyFolderCleanupPresentation() override;

    // Where the scan, the clean-up and the reveal go; tests hand in their own. By default the scanner on
    // the shared pool, the store's clean-up and the file manager.
    void setScanner(Scanner scanner) { m_scanner = std::move(scanner); }
    void setCleaner(Cleaner cleaner) { m_cleaner = std::move(cleaner); }
    void setRevealer(Revealer revealer) { m_revealer = std::move(revealer); }

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    const QList<QUrl> &roots() const { return m_roots; }
    void setRoots(const QList<QUrl> &roots);

    RecordListModelBase *recordsModel() const { return m_model; }
    const QList<EmptyFolderRecord> &records() const { return m_model->records(); }
    const QSet<QString> &selectedIDs() const { return m_selected; }
    bool isScanning() const { return m_isScanning; }
    bool isCleaning() const { return m_isCleaning; }
    int recordCount() const { return int(records().size()); }
    int selectedCount() const { return int(m_selected.size()); }
    int selectionRevision() const { return m_selectionRevision; }

    bool canRescan() const { return !m_isScanning && !m_isCleaning; }
    bool canSelectAll() const { return canRescan() && !records().isEmpty(); }
    bool canInvert() const { return canSelectAll(); }
    bool canClean() const { return canRescan() && !m_selected.isEmpty(); }

    // The roots' last components joined with "、", in the order given.
    QString rootsText() const;
    QString countText() const;
    QString cleanTitle() const;
    // The panel's fixed texts by role: title, subtitle, closeHelp, scanning, emptyTitle, emptyMessage,
    // revealHelp, rescan, selectAll, invert, cancel.
    QVariantMap texts() const;

    Q_INVOKABLE bool isSelected(const QString &folderID) const { return m_selected.contains(folderID); }
    Q_INVOKABLE void setSelected(const QString &folderID, bool selected);
    Q_INVOKABLE void toggle(const QString &folderID);
    Q_INVOKABLE void rescan();
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void invert();
    Q_INVOKABLE void clean();
    Q_INVOKABLE void reveal(const QString &folderID);
    // Every way of closing: stops the walk of the scan that is running and asks the presenter to close.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void storeChanged();
    void rootsChanged();
    void changed();
    void closeRequested();

private:
    ZavikLanguage language() const;
    void startScanIfNeeded();
    void scan();
    void replaceSelection(QSet<QString> selection);

    QPointer<ZavikStore> m_store;
    QList<QUrl> m_roots;
    std::optional<QStringList> m_scannedRootPaths; // the key of the scan that runs or ran
    RecordListModel<EmptyFolderRecord> *m_model = nullptr;
    QSet<QString> m_selected;
    int m_selectionRevision = 0;
    bool m_isScanning = true;
    bool m_isCleaning = false;
    zavik::CancellationToken m_scanCancellation;
    quint64 m_scanGeneration = 0;
    Scanner m_scanner;
    Cleaner m_cleaner;
    Revealer m_revealer;
};
