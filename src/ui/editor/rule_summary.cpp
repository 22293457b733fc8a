#include "ui/editor/rule_summary.h"

#include "model/file_category_name.h"
#include "model/zavik_localizer.h"
#include "ui/editor/rule_value_feedback.h"

#include <QSet>

namespace RuleSummary {

namespace {

QString phrase(const QString &source, ZavikLanguage language, const QVariantList &arguments = {})
{
    return arguments.isEmpty() ? ZavikLocalizer::phrase(source, language)
                               : ZavikLocalizer::phrase(source, language, arguments);
}

template <typename Kind> QString displayName(Kind kind, ZavikLanguage language)
{
    return ZavikLocalizer::phrase(zavik::rawValue(kind), language);
}

// The four name, path and content kinds carry their relation in their display name, so their sentence
// names the compared attribute instead.
QString comparedAttribute(RuleConditionKind kind, ZavikLanguage language)
{
    switch (kind) {
    case RuleConditionKind::folderPathContains:
        return phrase(QStringLiteral("文件夹路径"), language);
    case RuleConditionKind::contentContains:
        return phrase(QStringLiteral("文件内容"), language);
    default:
        return phrase(QStringLiteral("文件名"), language);
    }
}

// A category is stored by its Chinese raw value; the summary names it in the reader's language. Any other
// text the user typed stays as written.
QString categoryText(const QString &value, ZavikLanguage language)
{
    const auto category = zavik::caseFromRaw<FileCategory>(value);
    return category ? categoryName(*category, language) : value;
}

// The summary is one sentence: a part that stands after "When" or after a comma starts in lower case in the
// languages that write it so. French, Italian and Spanish titles ("Taille supérieure à", "Déplacer vers un
// dossier") are common words there; an all-capital first word (ZIP, PDF) stays. German capitalises its
// nouns wherever they stand, so only a title that opens with another word ("In Ordner verschieben",
// "Nachfolgende Regeln stoppen") is lowered; one that opens with a noun ("Dateiendung", "Zavik-Tag
// hinzufügen") keeps it. English titles keep their title case, as on every other label.
bool opensWithGermanNonNoun(const QString &part)
{
    // The first words of the German action and strategy titles that are no nouns.
    static const QSet<QString> words{
        QStringLiteral("In"),           QStringLiteral("Nach"),    QStringLiteral("Mit"),      QStringLiteral("Als"),
        QStringLiteral("Nachfolgende"), QStringLiteral("Weitere"), QStringLiteral("Endgültig")};
    return words.contains(part.section(u' ', 0, 0));
}

QString midSentence(const QString &part, ZavikLanguage language)
{
    switch (ZavikLocalizer::resolvedLanguage(language)) {
    case ZavikLanguage::french:
    case ZavikLanguage::italian:
    case ZavikLanguage::spanish:
        break;
    case ZavikLanguage::german:
        if (opensWithGermanNonNoun(part)) break;
        return part;
    default:
        return part;
    }
    if (part.size() < 2 || !part.at(0).isUpper() || part.at(1).isUpper()) return part;
    return part.at(0).toLower() + part.mid(1);
}

QString conditionSentence(RuleConditionKind kind, const QString &value, ZavikLanguage language)
{
    const QString isFormat = QStringLiteral("%@是“%@”");
    const QString containsFormat = QStringLiteral("%@包含“%@”");
    switch (kind) {
    case RuleConditionKind::category:
        return phrase(isFormat, language, {displayName(kind, language), categoryText(value, language)});
    case RuleConditionKind::fileExtension:
    case RuleConditionKind::sourceApplication:
    case RuleConditionKind::localTag:
    case RuleConditionKind::finderTag:
        return phrase(isFormat, language, {displayName(kind, language), value});
    case RuleConditionKind::nameEquals:
        return phrase(isFormat, language, {comparedAttribute(kind, language), value});
    case RuleConditionKind::nameContains:
    case RuleConditionKind::folderPathContains:
    case RuleConditionKind::contentContains:
        return phrase(containsFormat, language, {comparedAttribute(kind, language), value});
    case RuleConditionKind::nameBeginsWith:
        return phrase(QStringLiteral("文件名以“%@”开头"), language, {value});
    case RuleConditionKind::nameEndsWith:
        return phrase(QStringLiteral("文件名以“%@”结尾"), language, {value});
    case RuleConditionKind::nameMatchesRegex:
        return phrase(QStringLiteral("文件名匹配“%@”"), language, {value});
    case RuleConditionKind::largerThanMB:
        return phrase(QStringLiteral("大小超过 %@ MB"), language, {value});
    case RuleConditionKind::smallerThanMB:
        return phrase(QStringLiteral("大小小于 %@ MB"), language, {value});
    case RuleConditionKind::modifiedWithinDays:
        return phrase(QStringLiteral("最近 %@ 天内修改"), language, {value});
    case RuleConditionKind::modifiedBeforeDays:
        return phrase(QStringLiteral("超过 %@ 天未修改"), language, {value});
    case RuleConditionKind::createdWithinDays:
        return phrase(QStringLiteral("最近 %@ 天内创建"), language, {value});
    case RuleConditionKind::createdBeforeDays:
        return phrase(QStringLiteral("%@ 天前创建"), language, {value});
    case RuleConditionKind::isDuplicateFile:
        return phrase(QStringLiteral("重复文件"), language);
    }
    Q_UNREACHABLE();
    return QString();
}

// A size or day bound reads as its field shows it: with the decimal comma of the language that writes one.
QString displayedNumber(RuleConditionKind kind, const QString &value, ZavikLanguage language)
{
    return isNumericKind(kind) ? displayedConditionValue(kind, value, language) : value;
}

bool showsActionValue(RuleActionKind kind)
{
    switch (kind) {
    case RuleActionKind::moveToFolder:
    case RuleActionKind::copyToFolder:
    case RuleActionKind::archiveToFolder:
    case RuleActionKind::renameWithTemplate:
    case RuleActionKind::compressToArchive:
    case RuleActionKind::assignLocalTag:
    case RuleActionKind::assignFinderTag:
        return true;
    case RuleActionKind::renameWithDate:
    case RuleActionKind::moveToTrash:
    case RuleActionKind::deletePermanently:
    case RuleActionKind::runShellScript:
    case RuleActionKind::runAppleScript:
    case RuleActionKind::runJavaScriptAutomation:
    case RuleActionKind::runShortcut:
        return false; // scripts and shortcut names stay out of a one-line summary
    }
    Q_UNREACHABLE();
    return false;
}

} // namespace

QString primaryCondition(const OrganizationRule &rule, ZavikLanguage language)
{
    QString value = rule.conditionValue.trimmed();
    if (value.isEmpty())
        value = phrase(QStringLiteral("未填写"), language);
    const QString sentence = conditionSentence(rule.conditionKind, displayedNumber(rule.conditionKind, value, language),
                                               language);
    return rule.isConditionNegated ? phrase(QStringLiteral("不满足：%@"), language, {midSentence(sentence, language)})
                                   : sentence;
}

QString primaryAction(const OrganizationRule &rule, ZavikLanguage language)
{
    const QString name = displayName(rule.actionKind, language);
    const QString value = rule.actionValue.trimmed();
    if (value.isEmpty() || !showsActionValue(rule.actionKind))
        return name;
    return phrase(QStringLiteral("%@“%@”"), language, {name, value});
}

QString naturalLanguage(const OrganizationRule &rule, ZavikLanguage language)
{
    qsizetype furtherConditions = rule.additionalConditions.size();
    for (const RuleConditionGroup &group : rule.conditionGroups)
        furtherConditions += group.conditions.size();
    QString conditionPart = primaryCondition(rule, language);
    if (furtherConditions > 0)
        conditionPart = phrase(QStringLiteral("%@，另有 %d 个条件"), language,
                               {conditionPart, qlonglong(furtherConditions)});
    QString actionPart = primaryAction(rule, language);
    if (!rule.actionSteps.isEmpty())
        actionPart = phrase(QStringLiteral("%@，再执行 %d 个动作"), language,
                            {actionPart, qlonglong(rule.actionSteps.size())});
    const QString strategyPart = displayName(rule.conflictStrategy, language);
    return phrase(QStringLiteral("当%@时，%@；%@"), language,
                  {midSentence(conditionPart, language), midSentence(actionPart, language),
                   midSentence(strategyPart, language)});
}

} // namespace RuleSummary
