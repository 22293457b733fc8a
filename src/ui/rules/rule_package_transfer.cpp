/*
 * Carries a rule package out to a file or in from one as a chain of callbacks: the file dialog's
 * result, then a question if one is needed, then the write or the import. m_isBusy is set when a
 * command starts and stays set while a dialog or question is open, so each way out of the chain
 * has to end in setBusy(false), or later commands would be refused. The store may go away during a
 * wait, so m_store is tested again after it. The outcome goes to the store as its status message
 * or last error.
 */
#include "ui/rules/rule_package_transfer.h"

#include "model/case_set.h"
#include "model/path_components.h"
#include "model/zavik_localizer.h"
#include "platform/whole_file.h"
#include "store/when_finished.h"
#include "ui/shell/system_dialogs_singleton.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

const QStringList packageNameFilters{QStringLiteral("JSON (*.json)")};
const QString packageSuffix = QStringLiteral("json");

// The strategy question's buttons, in the order shown; the first is the default one.
constexpr std::array<const char16_t *, 4> strategyButtons{u"跳过同名", u"替换现有", u"全部导入", u"取消"};
// Matches strategyButtons by position, so the two must be reordered together, or a button would
// run another strategy than it names. The fourth button, cancel, has no entry here: position 3
// falls outside the array.
constexpr std::array<RuleImportConflictStrategy, 3> strategyByButton{
    RuleImportConflictStrategy::skipSameName, RuleImportConflictStrategy::replaceExisting,
    RuleImportConflictStrategy::importAll};

// Each action is the raw value of the step's kind, translated; the step's value goes in unchanged.
QVariantList riskyRulesForView(const QList<RuleImportRiskyRule> &rules, ZavikLanguage language)
{
    QVariantList shown;
    for (const RuleImportRiskyRule &rule : rules) {
        QVariantList steps;
        for (const RuleImportRiskyStep &step : rule.steps)
            steps.append(QVariantMap{{QStringLiteral("action"), ZavikLocalizer::phrase(zavik::rawValue(step.kind), language)},
                                     {QStringLiteral("value"), step.value}});
        shown.append(QVariantMap{{QStringLiteral("name"), rule.name}, {QStringLiteral("steps"), steps}});
    }
    return shown;
}

} // namespace

RulePackageTransfer::RulePackageTransfer(QObject *parent) : QObject(parent) {}

std::optional<RuleImportConflictStrategy> RulePackageTransfer::strategyForButton(int button, bool asksForStrategy)
{
    // Without same names the question has two buttons: 0 continues, with skipSameName as there is
    // no same name to treat, and 1 or -1 cancels. With them, 2 gives importAll and 3 or -1
    // cancels.
    if (!asksForStrategy) return button == 0 ? std::optional(RuleImportConflictStrategy::skipSameName) : std::nullopt;
    if (button < 0 || button >= int(strategyByButton.size())) return std::nullopt;
    return strategyByButton.at(button);
}

// The error of WholeFile::replace is an errno number; strerror turns it into text in the local
// 8-bit encoding, hence the conversion.
std::expected<void, QString> RulePackageTransfer::writeWholeFile(const QString &path, const QByteArray &bytes)
{
    // Written beside the target and renamed over it: a failure leaves the old file as it was.
    if (auto written = zavik::WholeFile::replace(path, bytes, zavik::WholeFile::Access::asUsual); !written)
        return std::unexpected(QString::fromLocal8Bit(std::strerror(written.error())));
    return {};
}

std::expected<QByteArray, QString> RulePackageTransfer::readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::unexpected(file.errorString());
    QByteArray bytes = file.readAll();
    // readAll does not report a failure in its result: a read broken off halfway still returns the
    // bytes it got, and only error() tells it from a complete one.
    if (file.error() != QFileDevice::NoError) return std::unexpected(file.errorString());
    return bytes;
}

SystemDialogs *RulePackageTransfer::dialogs() const
{
    // m_dialogs is a QPointer, so dialogs destroyed after setDialogs also lead back to the
    // program's own.
    return m_dialogs ? m_dialogs.get() : SystemDialogsSingleton::instance();
}

QString RulePackageTransfer::phrase(const QString &source, const QVariantList &arguments) const
{
    const ZavikLanguage language = m_store ? m_store->appLanguage() : ZavikLanguage::system;
    return arguments.isEmpty() ? ZavikLocalizer::phrase(source, language)
                               : ZavikLocalizer::phrase(source, language, arguments);
}

void RulePackageTransfer::setBusy(bool busy)
{
    if (m_isBusy == busy) return;
    m_isBusy = busy;
    Q_EMIT busyChanged();
}

// Returns at once; onAnswer runs later, from answer. A question still open would be overwritten
// and its callback lost, which the busy flag prevents, as a command asks one question at most.
void RulePackageTransfer::ask(QVariantMap question, std::function<void(int)> onAnswer)
{
    m_question = std::move(question);
    m_onAnswer = std::move(onAnswer);
    Q_EMIT questionChanged();
}

void RulePackageTransfer::answer(int button)
{
    if (m_question.isEmpty()) return;
    // The callback is taken out and the question cleared before the call, so that a second click
    // finds an empty map and does nothing, and a question opened by the callback is not wiped
    // afterwards.
    const std::function<void(int)> onAnswer = std::exchange(m_onAnswer, {});
    m_question.clear();
    Q_EMIT questionChanged();
    if (onAnswer) onAnswer(button);
}

void RulePackageTransfer::exportRulePackage(const std::optional<QSet<QUuid>> &selection)
{
    if (m_isBusy || !m_store || !dialogs()) return;
    setBusy(true);
    SystemDialogRequest request;
    request.title = phrase(QStringLiteral("导出规则"));
    request.nameFilters = packageNameFilters;
    request.defaultSuffix = packageSuffix;
    request.proposedName =
        phrase(selection ? QStringLiteral("Zavik 选中规则") : QStringLiteral("Zavik 规则包")) + u'.' + packageSuffix;
    zavik::whenFinished(this, dialogs()->saveFile(request), [this, selection](const std::optional<QString> &path) {
        // No path, or a store gone while the dialog was open, ends the command without a message.
        if (!path || !m_store) return setBusy(false);
        if (!QFileInfo::exists(*path)) return writePackage(*path, selection);
        // The dialog in use may not have asked; a file is replaced only on the user's word.
        ask({{QStringLiteral("kind"), QStringLiteral("replaceFile")},
             {QStringLiteral("title"), phrase(QStringLiteral("“%@”已存在。要替换它吗？"), {zavik::displayedName(*path)})},
             {QStringLiteral("message"), phrase(QStringLiteral("替换后将覆盖原文件的全部内容。"))},
             {QStringLiteral("buttons"), QStringList{phrase(QStringLiteral("替换")), phrase(QStringLiteral("取消"))}}},
            [this, path = *path, selection](int button) {
                // Only position 0 replaces the file; 1, -1 and any other number leave it alone and
                // just release the busy flag.
                if (button == 0 && m_store) return writePackage(path, selection);
                setBusy(false);
            });
    });
}

// Needs a live store; both callers test m_store before the call.
void RulePackageTransfer::writePackage(const QString &path, const std::optional<QSet<QUuid>> &selection)
{
    // The second argument is true only for a whole export, which takes the exclusions along. A
    // selection that is an empty set still counts as a selection and does not turn into a whole
    // export.
    const QByteArray bytes = m_store->exportedRulePackageData(selection, !selection.has_value());
    if (const auto written = m_writeFile(path, bytes); !written) {
        m_store->setLastError(phrase(QStringLiteral("无法导出规则包：%@"), {written.error()}));
    } else if (selection) {
        m_store->setStatusMessage(
            phrase(QStringLiteral("已导出 %d 条选中规则：%@"), {selection->size(), zavik::displayedName(path)}));
    } else {
        m_store->setStatusMessage(phrase(QStringLiteral("已导出规则包：%@"), {zavik::displayedName(path)}));
    }
    setBusy(false);
}

void RulePackageTransfer::importRulePackage()
{
    if (m_isBusy || !m_store || !dialogs()) return;
    setBusy(true);
    SystemDialogRequest request;
    request.title = phrase(QStringLiteral("导入规则"));
    request.nameFilters = packageNameFilters;
    zavik::whenFinished(this, dialogs()->openFile(request), [this](const std::optional<QString> &path) {
        if (!path || !m_store) return setBusy(false);
        continueImport(*path);
    });
}

void RulePackageTransfer::continueImport(const QString &path)
{
    // Needs a live store, so it is called only on paths that have tested m_store before.
    const auto fail = [this](const QString &description) {
        m_store->setLastError(phrase(QStringLiteral("无法导入规则包：%@"), {description}));
        setBusy(false);
    };
    // Read once: the preview and the import decode the same bytes.
    const auto bytes = readWholeFile(path);
    if (!bytes) return fail(bytes.error());
    const auto preview = m_store->previewRulePackageImport(*bytes);
    // A failed preview ends the command before a question is asked or anything is imported.
    if (!preview) return fail(preview.error().description());

    const bool asksForStrategy = preview->duplicateNameCount > 0;
    // Captures by value, because the answer can come after continueImport has returned and its
    // locals are gone. With its own bytes it imports what the preview described, even if the file
    // has changed on disk meanwhile.
    const auto importWith = [this, bytes = *bytes, fail](RuleImportConflictStrategy strategy) {
        if (!m_store) return setBusy(false);
        const auto imported = m_store->importRulePackage(bytes, strategy);
        if (!imported) return fail(imported.error().description());
        m_store->setStatusMessage(phrase(QStringLiteral("已导入 %d 条规则和 %d 条排除"),
                                         {imported->ruleCount, imported->exclusionCount}));
        setBusy(false);
    };
    // Goes on unasked only if the preview found neither a same name nor a risky rule; one risky
    // rule alone is enough to bring up the two-button question.
    if (!asksForStrategy && preview->riskyRules.isEmpty()) return importWith(RuleImportConflictStrategy::skipSameName);
    ask(strategyQuestion(*preview), [this, asksForStrategy, importWith](int button) {
        const auto strategy = strategyForButton(button, asksForStrategy);
        if (!strategy) return setBusy(false);
        importWith(*strategy);
    });
}

// Has to choose between its two forms by the same test as asksForStrategy in continueImport, since
// a position means something else in each: 1 is replaceExisting among four buttons but cancel
// among two.
QVariantMap RulePackageTransfer::strategyQuestion(const RuleImportPreview &preview) const
{
    QVariantMap question{{QStringLiteral("kind"), QStringLiteral("strategy")}};
    const ZavikLanguage language = m_store->appLanguage();
    if (preview.duplicateNameCount > 0) {
        question.insert(QStringLiteral("title"),
                        phrase(QStringLiteral("规则包中有 %d 条同名规则"), {preview.duplicateNameCount}));
        question.insert(QStringLiteral("message"),
                        phrase(QStringLiteral("请选择同名规则的处理方式。排除规则会随本次导入一起追加。")));
        QStringList buttons;
        for (const char16_t *button : strategyButtons)
            buttons.append(phrase(QString::fromUtf16(button)));
        question.insert(QStringLiteral("buttons"), buttons);
    } else {
        question.insert(QStringLiteral("title"),
                        phrase(QStringLiteral("规则包中有 %d 条含高风险动作的规则"), {preview.riskyRules.size()}));
        // Left empty because riskyTitle, added below, carries the explanation in this form: it is
        // reached only with at least one risky rule.
        question.insert(QStringLiteral("message"), QString());
        question.insert(QStringLiteral("buttons"),
                        QStringList{phrase(QStringLiteral("继续导入")), phrase(QStringLiteral("取消"))});
    }
    // Added to either form, so a package with two same names and one risky rule shows the strategy
    // buttons and the risky rule's steps in one question.
    if (!preview.riskyRules.isEmpty()) {
        question.insert(
            QStringLiteral("riskyTitle"),
            phrase(preview.riskyRules.size() == 1
                       ? QStringLiteral("这条规则含高风险动作，导入后不会在后台自动执行。请确认来源可信：")
                       : QStringLiteral("以下规则含高风险动作，导入后不会在后台自动执行。请确认来源可信：")));
        question.insert(QStringLiteral("riskyRules"), riskyRulesForView(preview.riskyRules, language));
    }
    return question;
}
