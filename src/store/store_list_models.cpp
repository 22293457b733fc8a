/*
 * Builds the six list models that the views read and keeps them in step with the store's own
 * lists. Each model gets a table of named getters, is filled once from the matching list, and is
 * then filled again whenever the store emits that list's change signal. The lists stay the source
 * of truth, so a change that emits no signal has to reach its model another way. Call this once: a
 * second call would make new models and connect every signal again.
 */
#include "store/zavik_store.h"

#include "model/standardized_path.h"

using namespace zavik;

// What the views show of each large list: texts, flags and counts, never the records themselves.
void ZavikStore::makeListModels()
{
    // Each name is what a view asks for, so it has to change together with the views that use it.
    // The getter beside it runs on one record.
    m_filesModel = new RecordListModel<FileRecord>(
        {
            {"fileId", [](const FileRecord &f) { return QVariant(f.id); }},
            {"name", [](const FileRecord &f) { return QVariant(f.name); }},
            {"path", [](const FileRecord &f) { return QVariant(urlPath(f.url)); }},
            {"fileExtension", [](const FileRecord &f) { return QVariant(f.fileExtension); }},
            {"byteSize", [](const FileRecord &f) { return QVariant(f.byteSize); }},
        },
        this);
    // A plan without a rule gives an invalid QVariant as ruleName, which a view can tell apart
    // from a rule with an empty name.
    m_plansModel = new RecordListModel<OrganizationPlan>(
        {
            {"planId", [](const OrganizationPlan &p) { return QVariant(p.id); }},
            {"fileName", [](const OrganizationPlan &p) { return QVariant(p.file.name); }},
            {"ruleName", [](const OrganizationPlan &p) { return p.rule ? QVariant(p.rule->name) : QVariant(); }},
            {"sourcePath", [](const OrganizationPlan &p) { return QVariant(urlPath(p.sourceURL)); }},
            {"destinationPath", [](const OrganizationPlan &p) { return QVariant(urlPath(p.destinationURL)); }},
            {"actionKind", [](const OrganizationPlan &p) { return QVariant(rawValue(p.actionKind)); }},
            {"note", [](const OrganizationPlan &p) { return QVariant(p.note); }},
        },
        this);
    m_logsModel = new RecordListModel<OperationLog>(
        {
            {"logId", [](const OperationLog &l) { return QVariant(l.id); }},
            {"createdAt", [](const OperationLog &l) { return QVariant(l.createdAt); }},
            {"summary", [](const OperationLog &l) { return QVariant(l.summary); }},
            {"outcome", [](const OperationLog &l) { return QVariant(rawValue(l.outcome)); }},
            {"canUndo", [](const OperationLog &l) { return QVariant(l.canUndo); }},
            {"canRedo", [](const OperationLog &l) { return QVariant(l.canRedo); }},
        },
        this);
    m_rulesModel = new RecordListModel<OrganizationRule>(
        {
            {"ruleId", [](const OrganizationRule &r) { return QVariant(r.id); }},
            {"name", [](const OrganizationRule &r) { return QVariant(r.name); }},
            {"isEnabled", [](const OrganizationRule &r) { return QVariant(r.isEnabled); }},
            {"isPinnedToMenuBar", [](const OrganizationRule &r) { return QVariant(r.isPinnedToMenuBar); }},
        },
        this);
    // No identifier is offered here, so the path is what tells two rows of the same name apart.
    m_trashRecordsModel = new RecordListModel<TrashRecord>(
        {
            {"name", [](const TrashRecord &t) { return QVariant(t.name); }},
            {"path", [](const TrashRecord &t) { return QVariant(urlPath(t.url)); }},
            {"byteSize", [](const TrashRecord &t) { return QVariant(t.byteSize); }},
            {"fileCount", [](const TrashRecord &t) { return QVariant(t.fileCount); }},
        },
        this);
    // fileCount is the length of the group's file list; the files themselves are not offered.
    m_duplicateGroupsModel = new RecordListModel<DuplicateFileGroup>(
        {
            {"groupId", [](const DuplicateFileGroup &g) { return QVariant(g.id()); }},
            {"fileCount", [](const DuplicateFileGroup &g) { return QVariant(g.files.size()); }},
            {"byteSize", [](const DuplicateFileGroup &g) { return QVariant(g.byteSize); }},
        },
        this);

    // The signals report later changes only, so whatever the store already holds is put in by
    // hand.
    m_filesModel->setRecords(m_files);
    m_plansModel->setRecords(m_plans);
    m_logsModel->setRecords(m_logs);
    m_rulesModel->setRecords(m_rules);
    m_trashRecordsModel->setRecords(m_trashRecords);
    m_duplicateGroupsModel->setRecords(m_duplicateGroups);
    // An incremental file change that leaves the list as it was emits no signal and returns the
    // records through replaceRecordsAt instead.
    connect(this, &ZavikStore::filesChanged, this, [this] { m_filesModel->setRecords(m_files); });
    connect(this, &ZavikStore::plansChanged, this, [this] { m_plansModel->setRecords(m_plans); });
    // The flag says that the model already holds the new logs, and it covers one signal only: with
    // it set, the first logsChanged clears it and skips the refill, and the second refills.
    // Setting it without updating the model would leave old rows on show.
    connect(this, &ZavikStore::logsChanged, this, [this] {
        if (!std::exchange(m_logsModelHoldsLogs, false)) m_logsModel->setRecords(m_logs);
    });
    connect(this, &ZavikStore::rulesChanged, this, [this] { m_rulesModel->setRecords(m_rules); });
    connect(this, &ZavikStore::trashRecordsChanged, this, [this] { m_trashRecordsModel->setRecords(m_trashRecords); });
    connect(this, &ZavikStore::duplicateGroupsChanged, this,
            [this] { m_duplicateGroupsModel->setRecords(m_duplicateGroups); });
}
