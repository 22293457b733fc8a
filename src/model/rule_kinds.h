#pragma once

// The closed sets a rule is made of. Raw values are stored verbatim in every file format.

#include "model/case_set.h"

#include <QString>
#include <QStringList>

enum class RuleConditionKind {
    fileExtension,
    nameEquals,
    nameContains,
    nameBeginsWith,
    nameEndsWith,
    nameMatchesRegex,
    largerThanMB,
    smallerThanMB,
    category,
    sourceApplication,
    localTag,
    finderTag,
    modifiedWithinDays,
    modifiedBeforeDays,
    createdWithinDays,
    createdBeforeDays,
    folderPathContains,
    contentContains,
    isDuplicateFile,
};

enum class RuleActionKind {
    moveToFolder,
    copyToFolder,
    archiveToFolder,
    renameWithDate,
    renameWithTemplate,
    compressToArchive,
    moveToTrash,
    deletePermanently,
    assignLocalTag,
    assignFinderTag,
    runShellScript,
    runAppleScript,
    runJavaScriptAutomation,
    runShortcut,
};

enum class RuleMatchMode { all, any };

enum class RuleConflictStrategy { stopAfterMatch, continueMatching };

enum class RuleBackgroundExecutionPolicy { safeActionsOnly, allowRiskyActions };

enum class ExclusionKind { fileExtension, nameContains, folderPath };

template <> struct zavik::CaseTable<RuleConditionKind> {
    static constexpr const char *typeName = "RuleConditionKind";
    static constexpr std::array rawValues{
        "扩展名",       "名称等于",   "名称包含",     "名称开头",   "名称结尾",     "名称匹配正则", "大于 MB",
        "小于 MB",      "文件类别",   "来源应用",     "本地标签",   "Finder 标签",  "最近修改天数", "超过未修改天数",
        "最近创建天数", "超过创建天数", "所在路径包含", "内容包含", "重复文件",
    };
};

template <> struct zavik::CaseTable<RuleActionKind> {
    static constexpr const char *typeName = "RuleActionKind";
    static constexpr std::array rawValues{
        "移动到文件夹", "复制到文件夹",   "归档到文件夹",   "按日期重命名",    "按模板重命名",
        "压缩为 ZIP",   "放入废纸篓",     "永久删除",       "添加本地标签",    "添加 Finder 标签",
        "运行 Shell 脚本", "运行 AppleScript", "运行 JXA 脚本", "运行快捷指令",
    };
};

template <> struct zavik::CaseTable<RuleMatchMode> {
    static constexpr const char *typeName = "RuleMatchMode";
    static constexpr std::array rawValues{"全部满足", "任一满足"};
};

template <> struct zavik::CaseTable<RuleConflictStrategy> {
    static constexpr const char *typeName = "RuleConflictStrategy";
    static constexpr std::array rawValues{"命中后停止", "继续匹配后续规则"};
};

template <> struct zavik::CaseTable<RuleBackgroundExecutionPolicy> {
    static constexpr const char *typeName = "RuleBackgroundExecutionPolicy";
    static constexpr std::array rawValues{"仅安全动作", "允许高风险动作"};
};

template <> struct zavik::CaseTable<ExclusionKind> {
    static constexpr const char *typeName = "ExclusionKind";
    static constexpr std::array rawValues{"扩展名", "文件名", "目录"};
};

// Trash, permanent deletion and every script or shortcut action are kept out of unattended runs
// unless the rule's policy allows them; the two tag actions are safe although they come later.
constexpr bool isHighRisk(RuleActionKind kind)
{
    return kind == RuleActionKind::moveToTrash || kind == RuleActionKind::deletePermanently ||
           kind == RuleActionKind::runShellScript || kind == RuleActionKind::runAppleScript ||
           kind == RuleActionKind::runJavaScriptAutomation || kind == RuleActionKind::runShortcut;
}

// Condition kinds whose value is one number (megabytes or days).
constexpr bool isNumericKind(RuleConditionKind kind)
{
    switch (kind) {
    case RuleConditionKind::largerThanMB:
    case RuleConditionKind::smallerThanMB:
    case RuleConditionKind::modifiedWithinDays:
    case RuleConditionKind::modifiedBeforeDays:
    case RuleConditionKind::createdWithinDays:
    case RuleConditionKind::createdBeforeDays:
        return true;
    default:
        return false;
    }
}

// Condition kinds whose value holds several alternatives in one string: all but the numeric ones and the
// duplicate test, which takes no value.
constexpr bool holdsValueList(RuleConditionKind kind)
{
    return !isNumericKind(kind) && kind != RuleConditionKind::isDuplicateFile;
}

namespace BuiltInRuleDefaults {
// The screenshot words of the interface languages and the names of screenshot tools, joined with ", ".
const QString &screenshotFileNameKeywords();
// The screenshot programs of the Linux desktops (GNOME, KDE, and the one many others use), by the names
// their desktop entries give them.
const QStringList &screenshotApplications();
} // namespace BuiltInRuleDefaults
