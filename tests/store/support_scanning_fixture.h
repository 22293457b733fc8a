#pragma once

#include "store/support_manual_scheduling.h"
#include "store/support_store_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// The desktop search index as calls: what each write and delete named.
class RecordingSearchIndex : public SearchableIndex {
public:
    QList<QStringList> indexed;
    QList<QStringList> deleted;

    zavik::Persisted<void> indexItems(const QList<SearchableItem> &items) override
    {
        QStringList identifiers;
        for (const SearchableItem &item : items)
            identifiers.append(item.identifier);
        indexed.append(identifiers);
        return {};
    }
    zavik::Persisted<void> deleteItems(const QStringList &identifiers) override
    {
        deleted.append(identifiers);
        return {};
    }
    zavik::Persisted<void> deleteItems(const QString &) override { return {}; }
};

// A rule of one condition and one action.
inline OrganizationRule ruleFor(RuleConditionKind kind, const QString &value, RuleActionKind action,
                                const QString &actionValue, bool enabled = true)
{
    OrganizationRule rule;
    rule.name = value;
    rule.conditionKind = kind;
    rule.conditionValue = value;
    rule.actionKind = action;
    rule.actionValue = actionValue;
    rule.isEnabled = enabled;
    return rule;
}

// A store in English whose timers, workers and search index the test holds, with a temporary tree to scan.
struct ScanningFixture {
    QStringList statusLines; // every status the store showed, in order
    ManualScheduling scheduling;
    std::shared_ptr<RecordingSearchIndex> searchIndex = std::make_shared<RecordingSearchIndex>();
    StoreFixture fixture{[this](ZavikStoreDependencies &dependencies) {
        scheduling.install(dependencies);
        dependencies.openSpotlightIndex = [index = searchIndex](const QString &) { return index; };
    }};
    ZavikStore &store = *fixture.store;

    ScanningFixture()
    {
        store.setAppLanguage(ZavikLanguage::english);
        QObject::connect(&store, &ZavikStore::statusMessageChanged,
                         [this] { statusLines.append(store.statusMessage()); });
        store.setFolders({});
    }
    ~ScanningFixture() { scheduling.drop(); }

    QString path(const QString &relative) const { return fixture.root.filePath(QStringLiteral("tree/") + relative); }

    // A watched folder at `relative` in the tree, made on disk.
    MonitoredFolder folder(const QString &relative, bool enabled = true) const
    {
        QDir().mkpath(path(relative));
        MonitoredFolder folder;
        folder.url = QUrl::fromLocalFile(path(relative));
        folder.isEnabled = enabled;
        return folder;
    }

    void write(const QString &relative, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void markIndexed(const QList<MonitoredFolder> &folders)
    {
        store.scanBaselineStore().markRootsIndexed(ZavikStore::activeScanRootPaths(folders), fixture.time.now());
    }

    // The time as the status lines show it.
    QString time() const { return fixture.time.now().toLocalTime().toString(QStringLiteral("HH:mm:ss")); }
};
