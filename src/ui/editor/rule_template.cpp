/*
 * Builds the new-rule menu's ready-made rules, one call of a local helper per template. Titles,
 * subtitles, tag names and target folders pass through the localizer, so a rule carries them in
 * the language it was made in, while the extensions and keyword lists written here are the same in
 * each language. The helper fills in the first condition and first action, then a callback adds
 * what a single pair cannot express, and the background flag is settled last. The list is built
 * anew on each call and shares nothing with earlier ones.
 */
#include "ui/editor/rule_template.h"

#include "model/zavik_localizer.h"

namespace {

using Condition = RuleConditionKind;
using Action = RuleActionKind;

// The braces fill the members by position, so the argument order here has to follow the struct's
// declaration.
RuleCondition condition(Condition kind, const QString &value, bool isNegated = false)
{
    return RuleCondition{QUuid::createUuid(), kind, value, isNegated};
}

RuleActionStep step(Action kind, const QString &value)
{
    return RuleActionStep{QUuid::createUuid(), kind, value};
}

} // namespace

QList<RuleTemplate> RuleTemplate::defaults(ZavikLanguage language)
{
    // The Chinese literal is itself the phrase looked up, so rewording one here also changes the
    // lookup. It must be zero-terminated, as fromUtf16 is given no length.
    const auto tr = [language](const char16_t *source) {
        return ZavikLocalizer::phrase(QString::fromUtf16(source), language);
    };
    QList<RuleTemplate> templates;
    // `legacyBackground` marks the templates whose background flag comes from their actions rather than
    // being set outright; for these safe actions both give true.
    const auto add = [&](const char16_t *title, const char16_t *subtitle, const char *symbol, Condition kind,
                         const QString &value, Action actionKind, const QString &actionValue, bool legacyBackground,
                         auto &&configure) {
        OrganizationRule rule;
        rule.name = tr(title);
        rule.conditionKind = kind;
        rule.conditionValue = value;
        rule.actionKind = actionKind;
        rule.actionValue = actionValue;
        configure(rule);
        // Has to come after configure, because the legacy default reads actionSteps: asked
        // earlier, it would miss the move step that the receipt template adds.
        rule.allowsBackgroundExecution =
            legacyBackground ? OrganizationRule::legacyBackgroundExecutionDefault(rule.actionKind, rule.actionSteps)
                             : true;
        // Braced initializers are evaluated left to right, so the title is copied from rule.name
        // before the rule is moved from. Placing the rule ahead of it would leave the title
        // reading a moved-from string.
        templates.append({rule.name, tr(subtitle), QString::fromLatin1(symbol), std::move(rule)});
    };
    const auto nothing = [](OrganizationRule &) {};
    // One tag shared by the four review templates, so their files gather under a single name.
    const QString review = tr(u"待复查");
    const QString screenshotFolder = tr(u"图片/截图");

    add(u"截图归档", u"系统截图及常用截图工具 -> 图片/截图", "camera.viewfinder", Condition::nameContains,
        BuiltInRuleDefaults::screenshotFileNameKeywords(), Action::moveToFolder, screenshotFolder, false, nothing);
    add(u"PDF 归档", u"扩展名 pdf -> 文档/PDF", "doc.richtext", Condition::fileExtension, QStringLiteral("pdf"),
        Action::moveToFolder, tr(u"文档/PDF"), false, nothing);
    add(u"安装包归档", u"dmg/pkg -> 归档/安装包", "externaldrive.badge.timemachine", Condition::fileExtension,
        QStringLiteral("dmg"), Action::archiveToFolder, tr(u"归档/安装包"), false, [](OrganizationRule &rule) {
            // A file has one extension, so pkg is an alternative to dmg and not a further demand.
            // With any, setup.pkg fails the first condition and still matches by this one.
            rule.additionalConditions = {condition(Condition::fileExtension, QStringLiteral("pkg"))};
            rule.matchMode = RuleMatchMode::any;
        });
    add(u"大文件复查", u"大于 500 MB -> 待复查标签", "internaldrive", Condition::largerThanMB, QStringLiteral("500"),
        Action::assignLocalTag, review, true, nothing);
    add(u"重复文件复查", u"重复文件 -> 待复查标签", "doc.on.doc", Condition::isDuplicateFile, QString(),
        Action::assignLocalTag, review, true,
        [](OrganizationRule &rule) { rule.conflictStrategy = RuleConflictStrategy::continueMatching; });
    add(u"截图 App 流水线", u"截图工具 -> 重命名 + 移动 + 标记", "camera.metering.center.weighted",
        Condition::sourceApplication,
        QStringList(BuiltInRuleDefaults::screenshotApplications() + QStringList{tr(u"系统截图")}).join(u", "),
        Action::renameWithTemplate, QStringLiteral("{date}-{name}.{ext}"), false, [&](OrganizationRule &rule) {
            // The category keeps its stored name, by which it is matched; the editor shows it translated.
            rule.additionalConditions = {condition(Condition::category, QStringLiteral("图片")),
                                         condition(Condition::finderTag, tr(u"截图"), true),
                                         condition(Condition::folderPathContains, screenshotFolder, true)};
            // These steps apply the same folder and tag that the negated conditions above exclude,
            // which keeps a file already handled from being picked up again. Change a name in one
            // place and the other has to follow.
            rule.actionSteps = {step(Action::moveToFolder, screenshotFolder),
                                step(Action::assignFinderTag, tr(u"截图"))};
            rule.conflictStrategy = RuleConflictStrategy::continueMatching;
        });
    add(u"下载票据归档", u"PDF + invoice/receipt -> 财务/票据", "tray.and.arrow.down", Condition::fileExtension,
        QStringLiteral("pdf"), Action::assignLocalTag, review, true, [&](OrganizationRule &rule) {
            // The extension stays on the rule itself and the either-or part goes into a group with
            // its own match mode. So scan.pdf with "invoice" in its text qualifies although its
            // name says nothing.
            RuleConditionGroup group;
            group.matchMode = RuleMatchMode::any;
            group.conditions = {condition(Condition::nameContains, QStringLiteral("invoice, receipt, 发票, 票据")),
                                condition(Condition::contentContains, QStringLiteral("invoice, receipt, 发票"))};
            rule.conditionGroups = {group};
            rule.actionSteps = {step(Action::moveToFolder, tr(u"财务/票据"))};
        });
    add(u"录屏归档", u"mp4/mov + 录屏关键词 -> 视频/录屏", "video", Condition::fileExtension, QStringLiteral("mp4, mov"),
        Action::moveToFolder, tr(u"视频/录屏"), false, [](OrganizationRule &rule) {
            // Both extensions sit in one value, which leaves this condition as an extra demand.
            // Switching the rule to any, as the installer template does, would take in each mp4
            // whatever its name.
            rule.additionalConditions = {
                condition(Condition::nameContains, QStringLiteral("Screen Recording, 录屏, Recording"))};
        });
    add(u"临时文件隔离", u"tmp/cache/log -> 待复查/临时文件", "trash.slash", Condition::fileExtension,
        QStringLiteral("tmp, cache, log"), Action::assignLocalTag, review, true, [&](OrganizationRule &rule) {
            rule.additionalConditions = {condition(Condition::nameContains, QStringLiteral(".DS_Store, cache, temp"))};
            // The name keywords widen the rule here: cache.db matches by its name although db is
            // not among the extensions.
            rule.matchMode = RuleMatchMode::any;
            rule.actionSteps = {step(Action::moveToFolder, tr(u"待复查/临时文件"))};
        });
    return templates;
}
