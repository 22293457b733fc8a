/*
 * Turns the store's current rule execution session into values a QML overlay can bind to. The
 * static functions compute looks and texts from the arguments they are given, and the member
 * getters call them with the session copy held here and the store's language. Store signals lead
 * to followSession or followUndo, which refresh the cached file counts, latest active item and
 * undo flag before changed() makes the bindings read again. The commands at the end only forward
 * to the store, and a new session value comes in through followSession alone.
 */
#include "ui/dryrun/execution_presentation.h"

#include "model/record_coding.h"
#include "model/single_line_text.h"
#include "model/zavik_localizer.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The looks carry these role names as strings, not colours, so whoever draws them has to resolve
// the name.
const QString accent = u"zavikAccent"_s;
const QString danger = u"zavikDanger"_s;
const QString subtle = u"zavikSubtleText"_s;

} // namespace

// Relies on the declaration order of RuleExecutionStage: the working stages come first and
// writingLogs is the last of them. A stage declared after writingLogs counts as finished.
bool ExecutionPresentation::isRunning(RuleExecutionStage stage)
{
    return stage <= RuleExecutionStage::writingLogs;
}

// Gives stages an order that stripElement can compare. The switch has no default, so a compiler
// can warn about an unhandled stage; a value outside the listed ones falls to the last return and
// ranks with the ended runs.
int ExecutionPresentation::stageRank(RuleExecutionStage stage)
{
    switch (stage) {
    case RuleExecutionStage::preparing: return 0;
    case RuleExecutionStage::creatingSnapshot: return 1;
    case RuleExecutionStage::executing: return 2;
    case RuleExecutionStage::writingLogs: return 3;
    case RuleExecutionStage::completed:
    case RuleExecutionStage::completedWithIssues: return 4;
    case RuleExecutionStage::cancelled:
    case RuleExecutionStage::failed: return 5;
    }
    return 5;
}

// The default branch serves the working stages, which share one look.
ExecutionPresentation::HeaderLook ExecutionPresentation::headerLook(RuleExecutionStage stage)
{
    switch (stage) {
    case RuleExecutionStage::completed: return {u"checkmark.seal"_s, 24, accent};
    case RuleExecutionStage::completedWithIssues: return {u"exclamationmark"_s, 18, danger};
    case RuleExecutionStage::cancelled: return {u"pause.fill"_s, 18, danger};
    case RuleExecutionStage::failed: return {u"xmark"_s, 18, danger};
    default: return {u"play.fill"_s, 18, accent};
    }
}

// The order of the tests matters, with a failed run decided before any comparison of ranks. While
// executing (rank 2), preparing and creatingSnapshot get the accent at 0.62, executing itself is
// enlarged at full opacity, and writingLogs and completed stay subtle at 0.28. A cancelled run has
// rank 5, above every strip stage, so all five are drawn as passed.
ExecutionPresentation::StripElementLook ExecutionPresentation::stripElement(RuleExecutionStage current,
                                                                             RuleExecutionStage element)
{
    StripElementLook look;
    look.enlarged = isRunning(current) && current == element;
    look.highlighted = current == element;
    if (current == RuleExecutionStage::failed) {
        look.colorRole = danger;
        // stripStages has no failed element, so in the strip every stage of a failed run is dimmed
        // to 0.25 in the danger colour.
        look.opacity = element == RuleExecutionStage::failed ? 1 : 0.25;
    } else if (current == element) {
        look.colorRole = accent;
    } else if (stageRank(element) < stageRank(current)) {
        look.colorRole = accent;
        look.opacity = 0.62;
    } else {
        look.colorRole = subtle;
        look.opacity = 0.28;
    }
    return look;
}

double ExecutionPresentation::progressValue(const RuleExecutionSession &session)
{
    if (session.items.isEmpty()) return 0;
    // Both operands become double before the division, since an integer division would give 0
    // until the end: 3 of 4 steps must give 0.75.
    return std::min(double(session.processedCount) / double(session.items.size()), 1.0);
}

// The clamp keeps the result within 0 to 100 for any ordinary number passed in. The added 1e-9
// only lifts products that fall a rounding error short of a whole number, so 0.996 still gives 99.
int ExecutionPresentation::percent(double progressValue)
{
    // Truncated, but 29 of 100 items (0.29 × 100 = 28.999…) still reads 29.
    return int(std::floor(std::clamp(progressValue, 0.0, 1.0) * 100 + 1e-9));
}

QString ExecutionPresentation::footerText(const RuleExecutionSession &session, ZavikLanguage language)
{
    return footerText(session, RuleExecutionFileCounts::of(session.items), language);
}

// The first case that fits wins. An error message hides everything else, whatever the stage, and
// is shown as it is, without a lookup in the phrase table.
QString ExecutionPresentation::footerText(const RuleExecutionSession &session, const RuleExecutionFileCounts &counts,
                                          ZavikLanguage language)
{
    if (session.errorMessage) return *session.errorMessage;
    if (isRunning(session.stage)) {
        // With no items yet there is nothing to count, so the text tells of the plan being
        // generated instead of showing 0 / 0.
        if (session.items.isEmpty()) return ZavikLocalizer::phrase(u"正在生成执行方案…"_s, language);
        return ZavikLocalizer::phrase(u"正在处理 %d / %d"_s, language, {counts.processed, counts.files});
    }
    if (session.stage == RuleExecutionStage::cancelled)
        return ZavikLocalizer::phrase(u"执行已中断，已完成项目可以撤销。"_s, language);
    // Reached by both completed stages, and also by a failed run that carries no error message.
    return ZavikLocalizer::phrase(u"成功 %d · 失败 %d"_s, language, {counts.succeeded, counts.failed});
}

QString ExecutionPresentation::actionLine(const RuleExecutionSession &session, ZavikLanguage language)
{
    return actionLine(session, RuleExecutionFileCounts::of(session.items), language);
}

QString ExecutionPresentation::actionLine(const RuleExecutionSession &session, const RuleExecutionFileCounts &counts,
                                          ZavikLanguage language)
{
    return ZavikLocalizer::phrase(u"%@ · 共 %d 个目标文件"_s, language,
                                  {RuleExecutionSession::actionNameIn(session.actionName, language), counts.files});
}

// Searches from the back, so items still pending at the end are passed over. Skipped and failed
// items count as active too: for succeeded, failed, pending the result is the failed one.
std::optional<QUuid> ExecutionPresentation::latestActiveItemID(const RuleExecutionSession &session)
{
    for (auto item = session.items.crbegin(); item != session.items.crend(); ++item)
        if (item->status.kind() != RuleExecutionItemStatus::Kind::pending) return item->id;
    return std::nullopt;
}

// Succeeded items show their text flattened to one line after the label, or the label alone when
// the text is empty. Skipped and failed items show their own text untranslated, and it may be
// empty.
ExecutionPresentation::ItemStatusLook ExecutionPresentation::itemStatus(const RuleExecutionItemStatus &status,
                                                                         ZavikLanguage language)
{
    using Kind = RuleExecutionItemStatus::Kind;
    switch (status.kind()) {
    case Kind::succeeded:
        return {u"checkmark.circle.fill"_s, accent, 1,
                status.text().isEmpty() ? ZavikLocalizer::phrase(u"完成"_s, language)
                                        : ZavikLocalizer::phrase(u"完成：%@"_s, language, {zavik::singleLineText(status.text())}),
                accent};
    case Kind::skipped: return {u"minus.circle.fill"_s, subtle, 1, status.text(), subtle};
    case Kind::failed: return {u"exclamationmark.circle.fill"_s, danger, 1, status.text(), danger};
    case Kind::running:
        return {u"arrow.triangle.2.circlepath"_s, accent, 1, ZavikLocalizer::phrase(u"执行中"_s, language), accent};
    case Kind::pending: break;
    }
    // Pending leaves the switch by its break and gets this faint look, as would a kind the switch
    // does not list.
    return {u"circle"_s, subtle, 0.55, ZavikLocalizer::phrase(u"等待"_s, language), subtle};
}

// The action name is both compared with the raw value of the Trash action and used as the key for
// its translation, so it has to be the raw name, not a translated one.
QString ExecutionPresentation::itemDetail(const RuleExecutionItem &item, ZavikLanguage language)
{
    // A Trash step's destination is the Trash, not the folder inside it that holds its items.
    const QString destination = item.actionName == zavik::rawValue(RuleActionKind::moveToTrash)
                                    ? ZavikLocalizer::phrase(u"废纸篓"_s, language)
                                : item.destinationName.isEmpty() ? ZavikLocalizer::phrase(u"目标位置"_s, language)
                                                                 : zavik::singleLineText(item.destinationName);
    // One row of the table, so a language can place the action and the destination its own way.
    return ZavikLocalizer::phrase(u"%@ → %@"_s, language,
                                  {ZavikLocalizer::phrase(item.actionName, language), destination});
}

ExecutionPresentation::ExecutionPresentation(QObject *parent) : QObject(parent)
{
    using Role = ExecutionItemModel::Role;
    // Asks for the language on each call rather than capturing it, so the roles built on it follow
    // a later change of store or language.
    const auto status = [this](const RuleExecutionItem &item) { return itemStatus(item.status, language()); };
    m_items = new ExecutionItemModel(
        {Role{"itemID", [](const RuleExecutionItem &item) { return QVariant(zavik::uuidText(item.id)); }},
         Role{"fileName", [](const RuleExecutionItem &item) { return QVariant(zavik::singleLineText(item.fileName)); }},
         Role{"detailText", [this](const RuleExecutionItem &item) { return QVariant(itemDetail(item, language())); }},
         Role{"statusSymbol", [status](const RuleExecutionItem &item) { return QVariant(status(item).symbol); }},
         Role{"statusSymbolColorRole",
              [status](const RuleExecutionItem &item) { return QVariant(status(item).symbolColorRole); }},
         Role{"statusSymbolOpacity",
              [status](const RuleExecutionItem &item) { return QVariant(status(item).symbolOpacity); }},
         Role{"statusText", [status](const RuleExecutionItem &item) { return QVariant(status(item).text); }},
         Role{"statusTextColorRole",
              [status](const RuleExecutionItem &item) { return QVariant(status(item).textColorRole); }}},
        this);
}

// The old store is disconnected first, otherwise its signals would go on driving this object. The
// signals only report later changes, so followSession is called once by hand to take over the
// session the new store already has.
void ExecutionPresentation::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        connect(m_store, &ZavikStore::ruleExecutionSessionChanged, this, &ExecutionPresentation::followSession);
        // Whether a snapshot can still be undone is asked of the store, and the answer may change
        // with the logs while the session stays the same.
        connect(m_store, &ZavikStore::logsChanged, this, [this] {
            followUndo();
            Q_EMIT changed();
        });
        // The items themselves do not change with the language, so the rows have to be told
        // explicitly that their texts did.
        connect(m_store, &ZavikStore::appLanguageChanged, this, [this] {
            m_items->refreshAllRows();
            Q_EMIT changed();
        });
    }
    followSession();
    Q_EMIT storeChanged();
}

// m_session is replaced first because the steps after it read it, and changed() comes last so that
// bindings never see a mix of old and new values. Without a session m_fileCounts keeps its old
// numbers, which is harmless as each getter tests m_session before using them.
void ExecutionPresentation::followSession()
{
    m_session = m_store ? m_store->ruleExecutionSession() : std::nullopt;
    // A session that has gone keeps its rows while the overlay fades out.
    if (m_session) m_items->setRecords(m_session->items);
    // Counted once a change: the footer, the action line and the counters all read them.
    if (m_session) m_fileCounts = RuleExecutionFileCounts::of(m_session->items);
    m_latestActive = m_session ? latestActiveItemID(*m_session) : std::nullopt;
    followUndo();
    Q_EMIT changed();
}

// The order of the tests guards the dereferences: the snapshot id is read only once a session and
// its id are known to exist.
void ExecutionPresentation::followUndo()
{
    m_canUndo = m_store && m_session && m_session->canUndo && m_session->snapshotID &&
                m_store->canUndoSnapshot(*m_session->snapshotID);
}

ZavikLanguage ExecutionPresentation::language() const
{
    return m_store ? m_store->appLanguage() : ZavikLanguage::system;
}

QString ExecutionPresentation::phrase(const QString &source) const
{
    return ZavikLocalizer::phrase(source, language());
}

// Without a session the header looks as it does for preparing.
ExecutionPresentation::HeaderLook ExecutionPresentation::look() const
{
    return headerLook(m_session ? m_session->stage : RuleExecutionStage::preparing);
}

QString ExecutionPresentation::stageTitle() const
{
    return m_session ? phrase(zavik::rawValue(m_session->stage)) : QString();
}

QString ExecutionPresentation::ruleLine(const RuleExecutionSession &session, ZavikLanguage language)
{
    // Under a finished stage's title ("Done", "Failed") the rule is named, no longer said to be running.
    return ZavikLocalizer::phrase(isRunning(session.stage) ? u"正在执行：%@"_s : u"规则：%@"_s, language,
                                  {session.ruleName});
}

QString ExecutionPresentation::closeHelp() const
{
    return phrase(isRunning() ? u"执行中暂不能关闭"_s : u"关闭"_s);
}

// Gives all five elements even without a session, drawn as if preparing were current. The overlay
// finds the values by these key names, so renaming one means changing its reader too.
QVariantList ExecutionPresentation::stripElements() const
{
    const RuleExecutionStage current = m_session ? m_session->stage : RuleExecutionStage::preparing;
    QVariantList elements;
    for (const RuleExecutionStage stage : stripStages) {
        const StripElementLook element = stripElement(current, stage);
        elements.append(QVariantMap{{u"title"_s, phrase(zavik::rawValue(stage))},
                                    {u"colorRole"_s, element.colorRole},
                                    {u"opacity"_s, element.opacity},
                                    {u"enlarged"_s, element.enlarged},
                                    {u"highlighted"_s, element.highlighted}});
    }
    return elements;
}

QString ExecutionPresentation::percentText() const
{
    return QString::number(percent(progressValue())) + u'%';
}

QVariantList ExecutionPresentation::counters() const
{
    // Each label is read after its number ("1 Error", "2 Errores"), so it takes the form for that count.
    const auto counter = [this](qint64 value, const QString &label) {
        return QVariantMap{{u"value"_s, QString::number(value)},
                           {u"label"_s, ZavikLocalizer::phrase(label, language(), {value})}};
    };
    // Keeps counts left over from an ended session from being shown.
    if (!m_session) return {};
    const RuleExecutionFileCounts &counts = m_fileCounts;
    return {counter(counts.processed, u"已处理"_s), counter(counts.succeeded, u"成功"_s),
            counter(counts.failed, u"失败"_s), counter(counts.skipped, u"已跳过"_s)};
}

QString ExecutionPresentation::latestActiveItemId() const
{
    return m_latestActive ? zavik::uuidText(*m_latestActive) : QString();
}

// Row of the item latestActiveItemID chose, searched from the back as well because it usually lies
// nearer the end as a run advances. Gives -1 without a session, even though the model may still
// hold its rows.
int ExecutionPresentation::latestActiveIndex() const
{
    if (!m_session || !m_latestActive) return -1;
    for (qsizetype row = m_session->items.size() - 1; row >= 0; --row)
        if (m_session->items.at(row).id == *m_latestActive) return int(row);
    return -1;
}

QVariantMap ExecutionPresentation::texts() const
{
    return {{u"stop"_s, phrase(u"停止"_s)},
            {u"viewLogs"_s, phrase(u"查看日志"_s)},
            {u"undo"_s, phrase(u"撤销本次整理"_s)},
            {u"done"_s, phrase(u"完成"_s)}};
}

void ExecutionPresentation::openLogs()
{
    if (m_store) m_store->openRuleExecutionLogs();
}

// Tests the flag again, so a call made while undo is not offered does nothing.
void ExecutionPresentation::undo()
{
    if (m_store && m_canUndo) m_store->undoLastRuleExecution();
}

void ExecutionPresentation::cancel()
{
    if (m_store) m_store->cancelRuleExecution();
}

// Does not check the stage itself; a close during a run is passed on to the store like any other.
void ExecutionPresentation::close()
{
    if (m_store) m_store->closeRuleExecutionSession();
}
