#include "store/zavik_store.h"

#include "model/standardized_path.h"

#include <QRegularExpression>

using namespace zavik;

QHash<QUrl, QStringList> ZavikStore::ruleTagNamesByURL() const
{
    verifyStoreThread("ruleTagNamesByURL");
    QHash<QUuid, QString> namesByID;
    namesByID.reserve(m_tags.size());
    for (const ZavikTag &tag : m_tags) {
        verifyStoreThread("ruleTagNamesByURL");
        // Identifiers are unique; were they not, the first tag would win.
        if (!namesByID.contains(tag.id)) namesByID.insert(tag.id, tag.name);
    }
    QHash<QUrl, QStringList> namesByURL;
    for (const FileTagAssignment &assignment : m_fileTagAssignments) {
        verifyStoreThread("ruleTagNamesByURL");
        QStringList &names = namesByURL[standardizedFileURL(assignment.fileURL)];
        const auto name = namesByID.constFind(assignment.tagID);
        if (name != namesByID.cend()) names.append(*name); // a deleted tag leaves its file's list as it is
    }
    return namesByURL;
}

bool ZavikStore::ruleNeedsContentSearch(const OrganizationRule &rule)
{
    verifyApplicationThread("ruleNeedsContentSearch");
    if (rule.conditionKind == RuleConditionKind::contentContains) return true;
    for (const RuleCondition &condition : rule.additionalConditions)
        if (condition.kind == RuleConditionKind::contentContains) return true;
    for (const RuleConditionGroup &group : rule.conditionGroups)
        for (const RuleCondition &condition : group.conditions)
            if (condition.kind == RuleConditionKind::contentContains) return true;
    return false;
}

bool ZavikStore::rulesNeedContentSearch(const QList<OrganizationRule> &rules)
{
    for (const OrganizationRule &rule : rules) {
        verifyApplicationThread("rulesNeedContentSearch");
        if (rule.isEnabled && ruleNeedsContentSearch(rule)) return true;
    }
    return false;
}

QString removingTrashDuplicateSuffix(const QString &name)
{
    static const QRegularExpression timeSuffix(QStringLiteral(R"( \d{1,2}[\.-]\d{1,2}[\.-]\d{1,2}$)"));
    static const QRegularExpression millisecondSuffix(QStringLiteral(R"( \d{1,2}-\d{1,2}-\d{1,2}-\d{1,3}$)"));
    QString result = name;
    result.remove(timeSuffix);
    result.remove(millisecondSuffix);
    return result;
}
