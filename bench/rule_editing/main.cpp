// Typing into a rule card: 1,000 rules, 100 keystrokes into the last rule's name and into its token input,
// each through the card's controller as the view sends it (the write by rule id, the summary the card then
// shows, the pipeline models' keyed update). Against it, in the same run, a bare setRules of the same
// edited list per keystroke. Then a 5,000-line paste into the token input against the engine's own
// splitting of the same text. Build in Release.

#include "bench_report.h"
#include "engine/rule_engine.h"
#include "platform/memory_key_store.h"
#include "store/zavik_store.h"
#include "ui/editor/rule_card_controller.h"
#include "ui/editor/token_input_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

using bench::msSince;
using bench::report;

namespace {

constexpr int ruleCount = 1000;
// Shared evenly between the two inputs, 50 each, and the divisor for both per-keystroke averages.
constexpr int keystrokes = 100;
// The label of the paste report spells this number out, so the two have to change together.
constexpr int pasteLines = 5000;

// Gives every rule five conditions (the primary one, three on the name, one in a group) and two
// actions, so the full list carries 5,000 conditions.
QList<OrganizationRule> makeRules()
{
    QList<OrganizationRule> rules;
    for (int i = 0; i < ruleCount; ++i) {
        OrganizationRule rule;
        rule.name = QStringLiteral("Rule %1").arg(i);
        rule.conditionKind = RuleConditionKind::fileExtension;
        rule.conditionValue = QStringLiteral("pdf, docx, md");
        for (int c = 0; c < 3; ++c)
            rule.additionalConditions.append(
                RuleCondition{QUuid::createUuid(), RuleConditionKind::nameContains, QStringLiteral("part%1").arg(c), false});
        rule.conditionGroups.append(RuleConditionGroup{QUuid::createUuid(), RuleMatchMode::any,
                                                       {RuleCondition{QUuid::createUuid(), RuleConditionKind::largerThanMB,
                                                                      QStringLiteral("5"), false}}});
        rule.actionKind = RuleActionKind::moveToFolder;
        rule.actionValue = QStringLiteral("Documents/Sorted %1").arg(i);
        rule.actionSteps.append(RuleActionStep{QUuid::createUuid(), RuleActionKind::assignLocalTag, QStringLiteral("done")});
        rules.append(rule);
    }
    return rules;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    // Declared before the store, so it outlives the store whose hooks hold a reference to it.
    QList<std::function<void()>> deferred; // timers and workers the edits queue; never run here
    ZavikStoreDependencies dependencies;
    dependencies.dataDirectory = data.path();
    dependencies.keyStore = std::make_shared<zavik::MemoryKeyStore>();
    // The requested delay is dropped: the action is only parked, so no timer fires during a
    // measurement.
    dependencies.runLater = [&deferred](std::chrono::milliseconds, std::function<void()> action) {
        deferred.append(std::move(action));
    };
    dependencies.runInBackground = [&deferred](std::function<void()> work) { deferred.append(std::move(work)); };
    // The hooks have to be set by now, because the dependencies are moved into the store here.
    ZavikStore store(std::move(dependencies));
    store.setAppLanguage(ZavikLanguage::english);
    store.setRules(makeRules());
    // Read back from the store after setRules, so the card is bound to a rule the store holds. As
    // the last rule, it is the longest way for any search from the front.
    const QUuid lastID = store.rules().last().id;

    RuleCardController card;
    card.setStore(&store);
    card.setRuleId(zavik::uuidText(lastID));
    TokenInputController tokens;
    tokens.setKind(zavik::rawValue(RuleConditionKind::fileExtension));
    // Starts the input from the card's own first condition, before the connection below exists, so
    // this seeding can't be written back as an edit.
    tokens.setValue(card.conditions()->records().first().condition.value);
    // Completes the path of a token edit: the draft changes the input's value, and the card's
    // controller takes that value as its primary condition.
    QObject::connect(&tokens, &TokenInputController::valueEdited, &card, [&card](const QString &value) {
        card.setConditionValue(RulePipelines::primaryConditionIdentifier, value);
    });

    // The edited lists, kept for the baseline.
    QList<QList<OrganizationRule>> edited;
    double editing = 0;
    QString name = card.name();
    QString draft;
    for (int key = 0; key < keystrokes; ++key) {
        // Runs through the alphabet and starts again: key 0 types 'a', key 25 'z', key 26 'a'.
        const QChar typed = QLatin1Char(char('a' + key % 26));
        QElapsedTimer timer;
        timer.start();
        // Even keys go to the name and odd ones to the token input, so the average mixes both
        // kinds of edit. The first four keys leave the name ending in "ac" and the draft at "bd".
        if (key % 2 == 0) {
            name.append(typed);
            card.setName(name);
        } else {
            draft.append(typed);
            // Takes the whole draft so far, not just the new letter. No separator is ever typed,
            // so the draft stays one growing word.
            tokens.editDraft(draft);
        }
        // Read before the timer is, so that building the summary counts towards the keystroke.
        const QString summary = card.summary(); // what the card redraws
        editing += msSince(timer);
        Q_UNUSED(summary);
        // Taken after the timer is read, which keeps the copy out of this keystroke's time.
        edited.append(store.rules());
        // Destroys the parked work unrun, outside the timed part, so the queue doesn't grow from
        // key to key.
        deferred.clear();
    }

    double bare = 0;
    // Replays the states in typing order. The store still holds the final state when the first
    // list goes in, and each later list differs from the one before by a keystroke, so setRules is
    // not handed the list it was just given.
    for (const QList<OrganizationRule> &rules : std::as_const(edited)) {
        QElapsedTimer timer;
        timer.start();
        store.setRules(rules);
        bare += msSince(timer);
        deferred.clear();
    }
    const double perKey = editing / keystrokes;
    const double barePerKey = bare / keystrokes;

    QStringList lines;
    for (int i = 0; i < pasteLines; ++i)
        lines.append(QStringLiteral("extension%1").arg(i));
    // The closing line break ends the last value in the same way as the others.
    const QString paste = lines.join(u'\n') + u'\n';
    // A separate input with no connection to the card, so the paste is timed without a write to
    // the store.
    TokenInputController pasted;
    pasted.setKind(zavik::rawValue(RuleConditionKind::fileExtension));
    QElapsedTimer pasteTimer;
    pasteTimer.start();
    pasted.editDraft(paste);
    const double pasteMs = msSince(pasteTimer);
    QElapsedTimer splitTimer;
    splitTimer.start();
    const QStringList split = RuleEngine::conditionValues(RuleConditionKind::fileExtension, paste);
    const double splitMs = msSince(splitTimer);
    // The ratio compares like with like only if both sides found the same number of values; a
    // difference is printed but doesn't change the figures.
    if (split.size() != pasted.tokens().size()) std::printf("paste gave %lld chips for %lld values\n",
                                                            qlonglong(pasted.tokens().size()), qlonglong(split.size()));

    std::printf("bare setRules per keystroke: %.3f ms\n", barePerKey);
    std::printf("engine splitting of the paste: %.3f ms\n", splitMs);
    // The floor of 0.001 ms keeps a split too short to measure from dividing by zero: 6 ms against
    // 2.5 ms gives 2.4, and 6 ms against 0 gives 6,000.
    const double pasteRatio = pasteMs / std::max(splitMs, 1e-3);
    report("paste of 5,000 lines / engine splitting", pasteRatio, "x", "<= 3x", pasteRatio <= 3);
    const double ratio = perKey / std::max(barePerKey, 1e-3);
    report("keystroke / bare setRules", ratio, "x", "<= 2x", ratio <= 2);
    report("rule_editing: GUI thread per keystroke", perKey, " ms", "< 4 ms", perKey < 4);
    return 0;
}
