/*
 * Builds the notes that tell the user what a plan will do before it runs. One helper picks a note
 * from the action kind, `reviewNotes` joins it to those that follow from the plan's state, and the
 * localized form translates the finished list. Nothing is cached, so a plan that is blocked or
 * released shows it in the next call.
 */
#include "model/organization_plan.h"

#include "model/zavik_localizer.h"

namespace {

using Severity = OrganizationPlanReviewSeverity;

std::optional<OrganizationPlanReviewNote> actionNote(RuleActionKind kind)
{
    const auto note = [](const char *title, const char *detail, const char *image, Severity severity) {
        return OrganizationPlanReviewNote{QString::fromUtf8(title), QString::fromUtf8(detail), QString::fromUtf8(image),
                                          severity};
    };
    switch (kind) {
    // Archiving to a folder counts as moving the source, unlike `compressToArchive` below, which
    // leaves the source in place.
    case RuleActionKind::moveToFolder:
    case RuleActionKind::archiveToFolder:
        return note("会移动源文件", "文件会离开当前位置，执行后可通过撤销快照恢复。", "folder.badge.plus",
                    Severity::warning);
    case RuleActionKind::copyToFolder:
    case RuleActionKind::compressToArchive:
        return note("保留原文件", "动作会生成副本或压缩包，不会移动源文件。", "doc.on.doc", Severity::info);
    case RuleActionKind::renameWithDate:
    case RuleActionKind::renameWithTemplate:
        return note("会改名", "文件名会被重写，建议确认模板输出符合预期。", "character.cursor.ibeam",
                    Severity::warning);
    case RuleActionKind::moveToTrash:
        return note("会放入废纸篓", "这是破坏性动作，执行前请确认文件确实不再需要。", "exclamationmark.triangle",
                    Severity::danger);
    case RuleActionKind::deletePermanently:
        return note("会永久删除", "执行后不会进入系统废纸篓，也不能通过撤销快照恢复。", "xmark.bin", Severity::danger);
    // Without a note for tagging, a plan that only tags and is neither blocked nor foreground-only
    // can have an empty list.
    case RuleActionKind::assignLocalTag:
    case RuleActionKind::assignFinderTag:
        return std::nullopt;
    case RuleActionKind::runShellScript:
    case RuleActionKind::runAppleScript:
    case RuleActionKind::runJavaScriptAutomation:
    case RuleActionKind::runShortcut:
        return note("会运行自动化", "自动化可能产生不可撤销的副作用，执行前请确认内容和命中文件范围。", "terminal",
                    Severity::danger);
    }
    return std::nullopt;
}

} // namespace

QList<OrganizationPlanReviewNote> OrganizationPlan::reviewNotes() const
{
    // Works on a copy, so repeated calls do not pile notes up in the plan. A blocked,
    // foreground-only move with one preparation note gives four: that note, then three warnings.
    QList<OrganizationPlanReviewNote> notes = preparationReviewNotes;
    // This test also guards the dereference of the optional reason below.
    if (isBlocked())
        notes.append({QStringLiteral("已跳过"), *executionBlockReason, QStringLiteral("shield.lefthalf.filled"),
                      Severity::warning});
    if (origin == OrganizationPlanOrigin::foregroundOnly)
        notes.append({QStringLiteral("仅限手动执行"), QStringLiteral("目标位于监控文件夹外，后台不会自动执行。"),
                      QStringLiteral("shield.checkered"), Severity::warning});
    if (auto note = actionNote(actionKind)) notes.append(std::move(*note));
    return notes;
}

QList<OrganizationPlanReviewNote> OrganizationPlan::localizedReviewNotes(ZavikLanguage language) const
{
    QList<OrganizationPlanReviewNote> notes = reviewNotes();
    for (OrganizationPlanReviewNote &note : notes) {
        // A note's `id()` is made of title and detail, so it changes with the language; do not
        // match notes across languages by it.
        note.title = ZavikLocalizer::phrase(note.title, language);
        note.detail = ZavikLocalizer::phrase(note.detail, language);
    }
    return notes;
}
