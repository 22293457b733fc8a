/*
 * Supplies what the rule editor's value inputs need to know about a kind: which input to show, its
 * placeholder, whether a folder chooser or a warning applies, and what is wrong with the value.
 * The free functions work on enum cases, and the QML singleton wraps them for kinds given as raw
 * strings. Each wrapper that takes a kind parses it first and picks its own answer for an unknown
 * one, so a bad string never reaches the switches. The singleton's methods keep no state, and
 * values are converted or judged by the feedback functions and the engine.
 */
#include "ui/editor/rule_value_placeholders.h"

#include "engine/action_kind_groups.h"
#include "engine/plan_paths.h"
#include "engine/rule_value_check.h"
#include "ui/editor/rule_editor_wiring.h"
#include "ui/editor/rule_value_feedback.h"

#include <QDir>

QString conditionPlaceholder(RuleConditionKind kind)
{
    switch (kind) {
    case RuleConditionKind::fileExtension:
        return QStringLiteral("例如 pdf, docx, md");
    case RuleConditionKind::nameEquals:
        return QStringLiteral("例如 Zavik 整理报告.pdf");
    case RuleConditionKind::nameContains:
        return QStringLiteral("例如 截图, 发票, 合同");
    case RuleConditionKind::nameBeginsWith:
        return QStringLiteral("例如 Screenshot, IMG_, 屏幕录制");
    case RuleConditionKind::nameEndsWith:
        return QStringLiteral("例如 final.pdf, @2x.png, backup");
    case RuleConditionKind::nameMatchesRegex:
        return QStringLiteral("每行或逗号分隔一个正则，例如 ^IMG_.*");
    case RuleConditionKind::largerThanMB:
    case RuleConditionKind::smallerThanMB:
        return QStringLiteral("文件大小（MB）");
    case RuleConditionKind::category:
        return QStringLiteral("例如 图片, 文档");
    case RuleConditionKind::sourceApplication:
        return QStringLiteral("例如 Spectacle, Flameshot, 系统截图");
    case RuleConditionKind::localTag:
        return QStringLiteral("例如 待复查, 重要, 已归档");
    case RuleConditionKind::finderTag:
        return QStringLiteral("例如 Red, Work, 客户");
    case RuleConditionKind::modifiedWithinDays:
        return QStringLiteral("最近多少天");
    case RuleConditionKind::modifiedBeforeDays:
        return QStringLiteral("超过多少天未修改");
    case RuleConditionKind::createdWithinDays:
        return QStringLiteral("最近多少天创建");
    case RuleConditionKind::createdBeforeDays:
        return QStringLiteral("创建超过多少天");
    case RuleConditionKind::folderPathContains:
        return QStringLiteral("例如 Downloads, Desktop, 客户资料");
    case RuleConditionKind::contentContains:
        return QStringLiteral("例如 合同编号, invoice, TODO");
    case RuleConditionKind::isDuplicateFile:
        return QStringLiteral("无需填写，命中重复文件检测结果");
    }
    // The switch has no default, so a compiler can warn when a new kind lacks a phrase. Arriving
    // here is undefined behaviour in a release build, so a number must not be cast to the enum
    // unchecked; the QML methods go through caseFromRaw for that reason.
    Q_UNREACHABLE();
    return QString();
}

QString actionPlaceholder(RuleActionKind kind)
{
    switch (kind) {
    case RuleActionKind::moveToFolder:
        return QStringLiteral("目标文件夹，例如 文档/PDF");
    case RuleActionKind::copyToFolder:
        return QStringLiteral("复制到文件夹，例如 备份/图片");
    case RuleActionKind::archiveToFolder:
        return QStringLiteral("归档文件夹，留空使用“归档”");
    case RuleActionKind::renameWithDate:
        return QStringLiteral("按日期重命名，无需额外参数");
    case RuleActionKind::renameWithTemplate:
        return QStringLiteral("模板，例如 {date}-{name}.{ext}");
    case RuleActionKind::compressToArchive:
        return QStringLiteral("压缩包保存文件夹，留空使用 归档/压缩包");
    // For kinds without a parameter the phrase is a note telling the user so, not an example to
    // imitate.
    case RuleActionKind::moveToTrash:
        return QStringLiteral("无需参数，执行时放入系统废纸篓");
    case RuleActionKind::deletePermanently:
        return QStringLiteral("无需参数，执行时永久删除");
    case RuleActionKind::assignLocalTag:
        return QStringLiteral("标签名称，例如 待复查");
    case RuleActionKind::assignFinderTag:
        return QStringLiteral("Finder 标签名称，例如 截图");
    case RuleActionKind::runShellScript:
        // Quoted: unquoted, a name with spaces or wildcards expands into other files' names.
        return QStringLiteral("Shell 命令，可使用 \"$ZAVIK_FILE_PATH\"");
    case RuleActionKind::runAppleScript:
        return QStringLiteral("AppleScript，可使用 on run argv");
    case RuleActionKind::runJavaScriptAutomation:
        return QStringLiteral("JXA 脚本，可使用 function run(argv)");
    case RuleActionKind::runShortcut:
        return QStringLiteral("快捷指令名称或标识符");
    }
    // As in conditionPlaceholder, a new action kind needs its own case above before it can be
    // passed in.
    Q_UNREACHABLE();
    return QString();
}

QString exclusionPlaceholder(ExclusionKind kind)
{
    switch (kind) {
    case ExclusionKind::fileExtension:
        return QStringLiteral("例如 dmg, zip, tmp");
    case ExclusionKind::nameContains:
        return QStringLiteral("例如 .DS_Store, cache, temp");
    case ExclusionKind::folderPath:
        return QStringLiteral("完整目录路径，例如 /Users/me/Archive");
    }
    Q_UNREACHABLE();
    return QString();
}

bool exclusionHoldsList(ExclusionKind kind)
{
    return kind != ExclusionKind::folderPath;
}

QString RuleValueInputsSingleton::conditionEditor(const QString &kind) const
{
    const auto condition = zavik::caseFromRaw<RuleConditionKind>(kind);
    // The unknown kind is ruled out before the optional is dereferenced. Numbers are split off
    // next, so what remains is either a list or a kind without input: largerThanMB gives "plain",
    // fileExtension "tokens" and isDuplicateFile "note".
    if (!condition || isNumericKind(*condition)) return QStringLiteral("plain");
    return holdsValueList(*condition) ? QStringLiteral("tokens") : QStringLiteral("note");
}

QString RuleValueInputsSingleton::conditionPlaceholder(const QString &kind) const
{
    const auto condition = zavik::caseFromRaw<RuleConditionKind>(kind);
    // The leading :: is required. Inside the class the bare name finds this member, which hides
    // the free function and takes a string instead of a kind. The other wrappers that share a name
    // with a free function do the same.
    return condition ? ::conditionPlaceholder(*condition) : QString();
}

QString RuleValueInputsSingleton::actionPlaceholder(const QString &kind) const
{
    const auto action = zavik::caseFromRaw<RuleActionKind>(kind);
    return action ? ::actionPlaceholder(*action) : QString();
}

bool isFolderAction(RuleActionKind kind)
{
    // Archiving and compressing count as well, since their value is the folder the result goes
    // into. A new action that writes to a folder has to be added here to get the chooser.
    return kind == RuleActionKind::moveToFolder || kind == RuleActionKind::copyToFolder ||
           kind == RuleActionKind::archiveToFolder || kind == RuleActionKind::compressToArchive;
}

// A value the engine reads as a folder of its own, the home folder's "~/" included; a relative one names a
// folder under each watched folder, which no single start can show.
QString folderChooserStart(const QString &value)
{
    // "文档/PDF" is relative and so gives an empty string, meaning no preferred start.
    const std::optional<QString> folder = zavik::engine::absoluteFolderPath(value);
    return folder ? *folder : QString();
}

QString chosenFolderValue(const QString &path)
{
    // Works on the text alone, without touching the disk: "/data/a/../b/" becomes "/data/b". A
    // relative path would stay relative, so the caller has to pass an absolute one.
    return QDir::cleanPath(path);
}

bool RuleValueInputsSingleton::isFolderAction(const QString &kind) const
{
    const auto action = zavik::caseFromRaw<RuleActionKind>(kind);
    return action && ::isFolderAction(*action);
}

QString RuleValueInputsSingleton::folderChooserStart(const QString &value) const
{
    return ::folderChooserStart(value);
}

QString RuleValueInputsSingleton::chosenFolderValue(const QString &path) const
{
    return ::chosenFolderValue(path);
}

bool RuleValueInputsSingleton::actionTakesValue(const QString &kind) const
{
    const auto action = zavik::caseFromRaw<RuleActionKind>(kind);
    // An unknown kind answers true and so keeps its field, whereas the yes-or-no checks for folder
    // and high-risk actions answer false for it.
    return !action || zavik::engine::takesValue(*action);
}

bool RuleValueInputsSingleton::holdsUnusedActionValue(const QString &kind, const QString &value) const
{
    const auto action = zavik::caseFromRaw<RuleActionKind>(kind);
    const std::optional<RuleValueProblem> problem = action ? actionValueProblem(*action, value) : std::nullopt;
    // Other problems, such as a value the kind needs but cannot use, give false. An unknown kind
    // yields no problem at all and so gives false too.
    return problem && problem->kind == RuleValueProblem::Kind::unusedValue;
}

bool RuleValueInputsSingleton::isHighRiskAction(const QString &kind) const
{
    const auto action = zavik::caseFromRaw<RuleActionKind>(kind);
    return action && isHighRisk(*action);
}

QStringList RuleValueInputsSingleton::conditionKinds() const
{
    return zavik::rawValueList<RuleConditionKind>();
}

QStringList RuleValueInputsSingleton::actionKinds() const
{
    return zavik::rawValueList<RuleActionKind>();
}

QString RuleValueInputsSingleton::relationWord(const QString &kind, bool isNegated) const
{
    // An unknown kind borrows the words of the extension condition, so the relation menu still has
    // a text to show.
    return RuleEditorWiring::conditionRelationWord(
        zavik::caseFromRaw<RuleConditionKind>(kind).value_or(RuleConditionKind::fileExtension), isNegated);
}

QStringList RuleValueInputsSingleton::exclusionKinds() const
{
    return zavik::rawValueList<ExclusionKind>();
}

bool RuleValueInputsSingleton::exclusionHoldsList(const QString &kind) const
{
    // The fallback to fileExtension must match the one in exclusionPlaceholder, or an unknown kind
    // would get one kind's input with another's hint.
    return ::exclusionHoldsList(zavik::caseFromRaw<ExclusionKind>(kind).value_or(ExclusionKind::fileExtension));
}

QString RuleValueInputsSingleton::exclusionPlaceholder(const QString &kind) const
{
    return ::exclusionPlaceholder(zavik::caseFromRaw<ExclusionKind>(kind).value_or(ExclusionKind::fileExtension));
}

bool RuleValueInputsSingleton::offersSourceApplications(const QString &kind) const
{
    // An empty optional equals no enum case, so an unknown kind gives false without a separate
    // check.
    return zavik::caseFromRaw<RuleConditionKind>(kind) == RuleConditionKind::sourceApplication;
}

QString RuleValueInputsSingleton::shownConditionValue(const QString &kind, const QString &value,
                                                      ZavikCases::ZavikLanguage language) const
{
    const auto condition = zavik::caseFromRaw<RuleConditionKind>(kind);
    // The numeric test matters because displayedConditionValue also translates category names.
    // Without it a category value would come back in the display language and no longer be the
    // stored text.
    return condition && isNumericKind(*condition) ? displayedConditionValue(*condition, value, language) : value;
}

QString RuleValueInputsSingleton::storedConditionValue(const QString &kind, const QString &typed,
                                                       ZavikCases::ZavikLanguage language) const
{
    const auto condition = zavik::caseFromRaw<RuleConditionKind>(kind);
    // Reverses shownConditionValue for numbers: in a language with a decimal comma, a stored 1.5
    // is shown as 1,5 and typing 1,5 stores 1.5 again.
    return condition ? ::storedConditionValue(*condition, typed, language) : typed;
}

QString RuleValueInputsSingleton::conditionProblem(const QString &kind, const QString &value,
                                                   ZavikCases::ZavikLanguage language) const
{
    const auto condition = zavik::caseFromRaw<RuleConditionKind>(kind);
    // An unknown kind gives the same empty text as a usable value, so an empty answer does not
    // prove that the kind was recognised.
    return condition ? conditionValueReason(*condition, value, language) : QString();
}

QString RuleValueInputsSingleton::actionProblem(const QString &kind, const QString &value,
                                                ZavikCases::ZavikLanguage language) const
{
    const auto action = zavik::caseFromRaw<RuleActionKind>(kind);
    // The value is judged as stored, and the language affects just the wording of the reason.
    return action ? actionValueReason(*action, value, language) : QString();
}
