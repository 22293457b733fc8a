#include "ui/editor/group_condition_model.h"
#include "ui/editor/rule_card_controller.h"
#include "ui/shell/system_dialogs_singleton.h"
#include "ui/support_fake_system_dialogs.h"
#include "ui/support_rule_editor_views.h"
#include "ui/support_stamped_clicks.h"
#include "ui/support_view_harness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

RuleCondition condition(RuleConditionKind kind, const QString &value)
{
    return RuleCondition{QUuid::createUuid(), kind, value, false};
}

OrganizationRule primaryOnly()
{
    OrganizationRule rule;
    rule.name = QStringLiteral("PDF documents");
    rule.conditionKind = RuleConditionKind::fileExtension;
    rule.conditionValue = QStringLiteral("pdf, docx");
    rule.actionKind = RuleActionKind::moveToFolder;
    rule.actionValue = QStringLiteral("Documents/PDF");
    return rule;
}

// Three conditions and two groups, the second one empty (stored rules may hold one).
OrganizationRule withGroups()
{
    OrganizationRule rule = primaryOnly();
    rule.name = QStringLiteral("Screenshots");
    rule.additionalConditions = {condition(RuleConditionKind::nameContains, QStringLiteral("Screenshot, 截屏")),
                                 condition(RuleConditionKind::largerThanMB, QStringLiteral("2"))};
    RuleConditionGroup full;
    full.matchMode = RuleMatchMode::any;
    full.conditions = {condition(RuleConditionKind::sourceApplication, QStringLiteral("Shottr")),
                       condition(RuleConditionKind::modifiedWithinDays, QStringLiteral("7"))};
    RuleConditionGroup empty;
    empty.conditions.clear();
    rule.conditionGroups = {full, empty};
    rule.actionSteps = {RuleActionStep{QUuid::createUuid(), RuleActionKind::assignLocalTag, QStringLiteral("Review")}};
    return rule;
}

OrganizationRule risky()
{
    OrganizationRule rule = primaryOnly();
    rule.name = QStringLiteral("Old installers");
    rule.conditionKind = RuleConditionKind::modifiedBeforeDays;
    rule.conditionValue = QStringLiteral("30");
    rule.actionKind = RuleActionKind::moveToTrash;
    rule.actionValue.clear();
    rule.actionSteps = {RuleActionStep{QUuid::createUuid(), RuleActionKind::runShellScript,
                                       QStringLiteral("rm \"$ZAVIK_FILE_PATH\"")}};
    rule.backgroundExecutionPolicy = RuleBackgroundExecutionPolicy::allowRiskyActions;
    return rule;
}

OrganizationRule withExclusions()
{
    OrganizationRule rule = primaryOnly();
    rule.name = QStringLiteral("Downloads");
    rule.exclusions = {ExclusionRule{QUuid::createUuid(), true, ExclusionKind::fileExtension, QStringLiteral("dmg, zip")},
                       ExclusionRule{QUuid::createUuid(), false, ExclusionKind::nameContains, QStringLiteral(".DS_Store")},
                       ExclusionRule{QUuid::createUuid(), true, ExclusionKind::folderPath,
                                     QStringLiteral("/home/me/Archive")}};
    return rule;
}

const char cardsQml[] = R"(
    import QtQuick
    import Zavik.Ui
    Column {
        property var ruleIds
        padding: 12
        spacing: 10
        Repeater {
            model: ruleIds
            RuleCard {
                required property string modelData
                required property int index
                objectName: "card" + index
                width: 836
                ruleId: modelData
                expanded: true
            }
        }
    })";






// Presses the row's grip and moves the pointer onto `target` in small steps; the caller lets go.
void dragOnto(ViewHarness &view, QQuickItem *row, QQuickItem *target)
{
    const QPoint from = centreOf(child(row, "dragHandle"));
    const QPoint to = centreOf(target);
    QTest::mousePress(&view.window(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 12; ++step) {
        QTest::mouseMove(&view.window(), from + (to - from) * step / 12);
        view.advanceAnimations(std::chrono::milliseconds(16));
    }
}

void release(ViewHarness &view, QQuickItem *target)
{
    QTest::mouseRelease(&view.window(), Qt::LeftButton, {}, centreOf(target));
    view.settleAnimations();
}

QStringList conditionValues(const OrganizationRule &rule)
{
    QStringList values{rule.conditionValue};
    for (const RuleCondition &each : rule.additionalConditions)
        values.append(each.value);
    return values;
}

// Chooses an item of a builder menu as a user would: opens it and triggers the item.
void choose(ViewHarness &view, QQuickItem *menuButton, const QString &value)
{
    clickCentre(view, menuButton);
    auto *menu = menuButton->property("menu").value<QObject *>();
    QVERIFY(menu && menu->property("visible").toBool());
    QObject *item = nullptr;
    for (QObject *each : menu->findChildren<QObject *>())
        if (each->objectName() == QStringLiteral("choice:") + value) item = each;
    QVERIFY2(item, qPrintable(value));
    QMetaObject::invokeMethod(item, "triggered");
    QMetaObject::invokeMethod(menu, "close");
    view.settleAnimations();
}

} // namespace

class TestRuleEditorRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ViewHarness::failOnAnyWarning(); }

    void looks_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<QString>("state");
        for (const ViewLook &look : reviewedLooks())
            for (const char *state : {"primary-only", "groups", "risky", "exclusions"})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(state), look.suffix())))
                    << look << QString::fromLatin1(state);
    }

    // The editor in each state a user meets, light and dark, in English, German and Japanese; nothing cut.
    void looks()
    {
        QFETCH(ViewLook, look);
        QFETCH(QString, state);
        ViewHarness view(look);
        const OrganizationRule rule = state == u"primary-only" ? primaryOnly()
                                      : state == u"groups"     ? withGroups()
                                      : state == u"risky"      ? risky()
                                                               : withExclusions();
        view.store().setRules({rule});
        QQuickItem *root = view.loadInline(cardsQml, QSize(860, state == u"groups" ? 900 : 640),
                                           {{QStringLiteral("ruleIds"), idsOf({rule})}});
        QVERIFY(root);
        view.screenshot(QStringLiteral("rule-editor"), state);
        QQuickItem *when = child(root, "whenBranch");
        if (state == u"primary-only") {
            // No title, so no pill and no connector; the primary row has no delete.
            QVERIFY(!child(when, "branchPill")->isVisible());
            QCOMPARE(when->property("paths").toStringList().size(), 0);
            QVERIFY(!child(child(root, "conditionRow"), "deleteButton")->isVisible());
            QVERIFY(!child(root, "ruleExclusions")->isVisible());
        } else if (state == u"groups") {
            // Three conditions and two groups: five connectors; the group of two draws its own two, the
            // empty group none.
            QCOMPARE(when->property("paths").toStringList().size(), 5);
            const QList<QQuickItem *> groups = descendants(root, "conditionGroup");
            QCOMPARE(groups.size(), 2);
            QCOMPARE(child(groups[0], "groupBranch")->property("paths").toStringList().size(), 2);
            QCOMPARE(child(groups[0], "groupTitle")->property("text").toString().right(3), QStringLiteral("· 2"));
            QCOMPARE(child(groups[1], "groupTitle")->property("text").toString().right(3), QStringLiteral("· 0"));
            QCOMPARE(child(root, "thenBranch")->property("paths").toStringList().size(), 2);
        } else if (state == u"risky") {
            QVERIFY(child(root, "riskyToggle")->isVisible());
            QVERIFY(child(child(root, "riskyToggle"), "policySwitch")->property("checked").toBool());
            QCOMPARE(descendants(root, "riskBadge").size(), 2);
            QVERIFY(child(root, "riskBadge")->isVisible());
        } else {
            QCOMPARE(descendants(root, "exclusionRow").size(), 3);
            QVERIFY(child(root, "exclusionPath")->isVisible());
        }
        // Placeholders may end in "…" in a narrow field; every label is whole.
        const QStringList faults = faultsBesidesData(view, valuePlaceholders(look.language));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
    }

    void emptyState_data()
    {
        QTest::addColumn<ViewLook>("look");
        for (const ViewLook &look : reviewedLooks())
            QTest::newRow(qPrintable(look.suffix())) << look;
    }

    // The rule list's placeholder: both buttons only report, the headline and the first button read alike.
    void emptyState()
    {
        QFETCH(ViewLook, look);
        ViewHarness view(look);
        QQuickItem *root = view.loadInline(R"(
            import QtQuick
            import Zavik.Ui
            RuleBuilderEmptyState {
                property int picks: 0
                property int adds: 0
                width: 620
                onPickFolderRequested: picks++
                onAddRequested: adds++
            })",
                                           QSize(620, 400));
        QVERIFY(root);
        view.screenshot(QStringLiteral("rule-builder-empty"), QStringLiteral("shown"));
        const QStringList faults = view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        clickCentre(view, child(root, "pickFolder"));
        clickCentre(view, child(root, "addRule"));
        clickCentre(view, child(root, "addRule"));
        QCOMPARE(root->property("picks").toInt(), 1);
        QCOMPARE(root->property("adds").toInt(), 2);
    }

    // The slot under a source-application row holds the host's strip, which reads and writes the row's
    // value; any other kind has no strip.
    void sourceApplicationSlot()
    {
        ViewHarness view;
        OrganizationRule rule = primaryOnly();
        rule.conditionKind = RuleConditionKind::sourceApplication;
        rule.conditionValue = QStringLiteral("Shottr");
        view.store().setRules({rule});
        QQuickItem *root = view.loadInline(R"(
            import QtQuick
            import Zavik.Ui
            RuleCard {
                width: 836
                expanded: true
                sourceApplicationStrip: Component {
                    Rectangle {
                        objectName: "strip"
                        property var conditionRow
                        readonly property string shown: conditionRow ? conditionRow.value : ""
                        implicitHeight: 20
                        function pick() { conditionRow.valueEdited(shown + ", Preview") }
                    }
                }
            })",
                                           QSize(860, 640), {{QStringLiteral("ruleId"), zavik::uuidText(rule.id)}});
        QVERIFY(root);
        QQuickItem *strip = child(root, "strip");
        QVERIFY(strip && strip->isVisible());
        QCOMPARE(strip->property("shown").toString(), QStringLiteral("Shottr"));
        QMetaObject::invokeMethod(strip, "pick");
        QCOMPARE(view.store().rules()[0].conditionValue, QStringLiteral("Shottr, Preview"));
        view.store().updateRule(rule.id, [](OrganizationRule edited) {
            edited.conditionKind = RuleConditionKind::nameContains;
            return edited;
        });
        QVERIFY(!child(root, "strip"));
        QCOMPARE(view.store().rules()[0].conditionValue, QStringLiteral("Shottr, Preview"));
    }

    // A row dragged onto another card's row changes neither rule; within its card it reorders, and the
    // row under the pointer shows the drop highlight meanwhile.
    void dragsStayInTheirRule()
    {
        ViewHarness view;
        OrganizationRule first = withGroups();
        OrganizationRule second = withGroups();
        second.name = QStringLiteral("Second");
        first.conditionGroups.clear();
        second.conditionGroups.clear();
        view.store().setRules({first, second});
        QQuickItem *root = view.loadInline(cardsQml, QSize(860, 1500),
                                           {{QStringLiteral("ruleIds"), idsOf({first, second})}});
        QVERIFY(root);
        const QList<OrganizationRule> before = view.store().rules();
        const QList<QQuickItem *> firstRows = descendants(child(root, "card0"), "conditionRow");
        const QList<QQuickItem *> secondRows = descendants(child(root, "card1"), "conditionRow");
        const QList<QQuickItem *> secondActions = descendants(child(root, "card1"), "actionRow");
        QCOMPARE(firstRows.size(), 3);

        // The first card's last condition onto the second card's primary row, then its last action onto
        // the other primary action: refused, though both identifiers are ones the target row takes.
        dragOnto(view, firstRows[2], secondRows[0]);
        QVERIFY(secondRows[0]->property("dropTargeted").toBool());
        release(view, secondRows[0]);
        const QList<QQuickItem *> firstActions = descendants(child(root, "card0"), "actionRow");
        dragOnto(view, firstActions[1], secondActions[0]);
        release(view, secondActions[0]);
        QCOMPARE(view.store().rules(), before);

        // Within its card the same drag moves the condition before the primary.
        dragOnto(view, firstRows[2], firstRows[0]);
        QVERIFY(firstRows[0]->property("dropTargeted").toBool());
        view.screenshot(QStringLiteral("rule-editor"), QStringLiteral("drop-highlight"));
        release(view, firstRows[0]);
        QCOMPARE(conditionValues(view.store().rules()[0]),
                 (QStringList{QStringLiteral("2"), QStringLiteral("pdf, docx"), QStringLiteral("Screenshot, 截屏")}));
        QCOMPARE(view.store().rules()[1], before[1]);
        QVERIFY(!firstRows[0]->property("dropTargeted").toBool());
    }

    void folderChooser_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QUrl>("start");
        QTest::addColumn<QString>("answer"); // empty: cancelled
        QTest::addColumn<QString>("written");
        QTest::newRow("relative value, dots chosen") << "Documents/PDF" << QUrl() << "/a/b/../c" << "/a/c";
        QTest::newRow("absolute value") << "/home/me/Downloads/" << QUrl::fromLocalFile("/home/me/Downloads/")
                                        << "/home/me/Desktop" << "/home/me/Desktop";
        QTest::newRow("tilde names the home folder") << "~/Downloads" << QUrl(u"~/Downloads"_s) << "/x"
                                                     << "/x";
        QTest::newRow("cancelled") << "/home/me/Downloads" << QUrl::fromLocalFile("/home/me/Downloads") << ""
                                   << "/home/me/Downloads";
    }

    // The folder button asks the desktop's chooser and writes the chosen folder as a clean absolute path.
    void folderChooser()
    {
        QFETCH(QString, value);
        QFETCH(QUrl, start);
        QFETCH(QString, answer);
        QFETCH(QString, written);
        FakeSystemDialogs dialogs;
        SystemDialogsSingleton::setInstance(&dialogs);
        auto forget = qScopeGuard([] { SystemDialogsSingleton::setInstance(nullptr); });
        ViewHarness view;
        if (start.path().startsWith(u'~')) // the harness's own home
            start = QUrl::fromLocalFile(QDir::homePath() + start.path().mid(1));
        OrganizationRule rule = primaryOnly();
        rule.actionValue = value;
        view.store().setRules({rule});
        QQuickItem *root = view.loadInline(cardsQml, QSize(860, 640), {{QStringLiteral("ruleIds"), idsOf({rule})}});
        QVERIFY(root);
        QQuickItem *field = child(root, "actionValueField");
        clickCentre(view, field);
        QVERIFY(field->hasActiveFocus());
        clickCentre(view, child(root, "folderButton"));
        QVERIFY(!field->hasActiveFocus()); // the field ended its edit before the chooser opened
        QCOMPARE(dialogs.asked.size(), 1);
        QCOMPARE(dialogs.asked[0].kind, SystemDialogs::Kind::chooseFolder);
        QCOMPARE(dialogs.asked[0].request.title, QStringLiteral("Choose the destination folder for this rule."));
        QCOMPARE(dialogs.asked[0].request.acceptLabel, QStringLiteral("Choose"));
        QCOMPARE(dialogs.asked[0].request.startFolder, start);
        if (answer.isEmpty())
            dialogs.cancel();
        else
            dialogs.answer(answer);
        QTRY_COMPARE(view.store().rules()[0].actionValue, written);
        QCOMPARE(field->property("text").toString(), written);
        // A kind without a folder has no button.
        view.store().updateRule(rule.id, [](OrganizationRule edited) {
            edited.actionKind = RuleActionKind::renameWithDate;
            return edited;
        });
        QVERIFY(!child(root, "folderButton")->isVisible());
    }

    // A kind change and back leaves the value byte for byte: the kind menu and the exclusion kind control
    // write the kind alone, and the inputs never write what they only show.
    void kindRoundTrips()
    {
        ViewHarness view;
        OrganizationRule rule = withExclusions();
        rule.conditionKind = RuleConditionKind::nameMatchesRegex;
        rule.conditionValue = QStringLiteral("^(a|b)$");
        rule.additionalConditions = {condition(RuleConditionKind::fileExtension, QStringLiteral(".PNG; pdf|pdf"))};
        view.store().setRules({rule});
        int writes = 0;
        QObject::connect(&view.store(), &ZavikStore::rulesChanged, [&] { ++writes; });
        QQuickItem *root = view.loadInline(cardsQml, QSize(860, 900), {{QStringLiteral("ruleIds"), idsOf({rule})}});
        QVERIFY(root);
        const QList<QQuickItem *> rows = descendants(root, "conditionRow");
        choose(view, child(rows[0], "kindMenu"), zavik::rawValue(RuleConditionKind::nameContains));
        choose(view, child(rows[0], "kindMenu"), zavik::rawValue(RuleConditionKind::nameMatchesRegex));
        choose(view, child(rows[1], "kindMenu"), zavik::rawValue(RuleConditionKind::largerThanMB));
        choose(view, child(rows[1], "kindMenu"), zavik::rawValue(RuleConditionKind::fileExtension));
        QQuickItem *dsStore = descendants(root, "exclusionRow")[1];
        clickCentre(view, child(dsStore, "segment:扩展名"));
        QCOMPARE(view.store().rules()[0].exclusions[1].kind, ExclusionKind::fileExtension);
        clickCentre(view, child(dsStore, "segment:文件名"));
        QCOMPARE(writes, 6);
        QCOMPARE(view.store().rules()[0], rule);
    }

    void valueProblemsShowOnTheirRow_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<RuleConditionKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<RuleActionKind>("actionKind");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("conditionReason"); // empty: no note
        QTest::addColumn<QString>("actionReason");
        using K = RuleConditionKind;
        using A = RuleActionKind;
        const auto en = ZavikLanguage::english;
        const QString noFolder = QStringLiteral("Move and copy actions need an explicit destination folder.");
        QTest::newRow("negative size, no destination") << en << K::largerThanMB << "-5" << A::moveToFolder << ""
                                                       << "Cannot be negative. Enter 0 or a larger number." << noFolder;
        // A row with a usable destination: only the condition may have something to say.
        const auto conditionRow = [&](const char *name, K kind, const QString &value, const QString &reason) {
            QTest::newRow(name) << en << kind << value << A::moveToFolder << QStringLiteral("Docs") << reason
                                << QString();
        };
        conditionRow("days as a word", K::modifiedBeforeDays, "pdf", "Enter a plain number, for example 30, 500 or 1.5.");
        conditionRow("pattern with an error", K::nameMatchesRegex, "([a-z",
                     "Cannot parse: ([a-z. These values will match no file.");
        conditionRow("a category by another name", K::category, "Pictures", "Not a file category: Pictures");
        conditionRow("usable values", K::largerThanMB, "5", "");
        conditionRow("a pattern with a comma", K::nameMatchesRegex, "^[a-z]{3,5}\\.txt$", "");
        conditionRow("an empty condition is unfinished", K::largerThanMB, "", "");
        QTest::newRow("German") << ZavikLanguage::german << K::createdWithinDays << "-1" << A::moveToFolder << " / "
                                << "Darf nicht negativ sein. Gib 0 oder eine größere Zahl ein."
                                << "Verschiebe- und Kopieraktionen benötigen einen eindeutigen Zielordner.";
        // A folder kept from a move: as a template it names a folder a rename cannot reach; the Trash does not
        // use it, and waits until it is cleared.
        const auto actionRow = [&](const char *name, ZavikLanguage language, A kind, const QString &reason) {
            QTest::newRow(name) << language << K::fileExtension << "pdf" << kind << QStringLiteral("Documents/PDF")
                                << QString() << reason;
        };
        actionRow("a folder as a template", en, A::renameWithTemplate,
                  "The template holds a \u201c/\u201d, which names a folder, but a rename only changes the name. "
                  "Remove the \u201c/\u201d or use a move.");
        actionRow("a folder under the Trash", en, A::moveToTrash,
                  "This action takes no value; the step runs once \u201cDocuments/PDF\u201d is cleared.");
        actionRow("a folder as a template, German", ZavikLanguage::german, A::renameWithTemplate,
                  "Die Vorlage enthält \u201e/\u201c und nennt damit einen Ordner, doch Umbenennen ändert nur den "
                  "Namen. Entferne das \u201e/\u201c oder verwende eine Verschiebeaktion.");
        actionRow("a folder under the Trash, Japanese", ZavikLanguage::japanese, A::moveToTrash,
                  "このアクションは値を使いません。「Documents/PDF」を消すまでこの手順は実行されません。");
    }

    // A value the engine cannot use is marked on its own row, with the reason in the user's language;
    // a usable or a not yet written value has no mark.
    void valueProblemsShowOnTheirRow()
    {
        QFETCH(ZavikLanguage, language);
        QFETCH(RuleConditionKind, kind);
        QFETCH(QString, value);
        QFETCH(RuleActionKind, actionKind);
        QFETCH(QString, destination);
        QFETCH(QString, conditionReason);
        QFETCH(QString, actionReason);
        ViewHarness view({true, language, false});
        OrganizationRule rule = primaryOnly();
        rule.conditionKind = kind;
        rule.conditionValue = value;
        rule.actionKind = actionKind;
        rule.actionValue = destination;
        view.store().setRules({rule});
        view.allowTexts({value, destination});
        QQuickItem *root = view.loadInline(cardsQml, QSize(860, 640), {{QStringLiteral("ruleIds"), idsOf({rule})}});
        QVERIFY(root);
        const auto reasonOn = [](QQuickItem *row) {
            QQuickItem *note = child(row, "valueProblem");
            return note && note->isVisible() ? child(note, "valueProblemText")->property("text").toString() : QString();
        };
        QCOMPARE(reasonOn(child(root, "conditionRow")), conditionReason);
        QCOMPARE(reasonOn(child(root, "actionRow")), actionReason);
        if (QTest::currentDataTag() == QByteArray("negative size, no destination") ||
            language != ZavikLanguage::english)
            view.screenshot(QStringLiteral("rule-editor"), QStringLiteral("value-problems-%1").arg(int(actionKind)));
        const QStringList faults = faultsBesidesData(view, valuePlaceholders(language));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        // Mended, the mark goes.
        view.store().updateRule(rule.id, [](OrganizationRule edited) {
            edited.conditionValue = QStringLiteral("12");
            edited.conditionKind = RuleConditionKind::largerThanMB;
            edited.actionKind = RuleActionKind::moveToFolder;
            edited.actionValue = QStringLiteral("Docs");
            return edited;
        });
        QCOMPARE(reasonOn(child(root, "conditionRow")), QString());
        QCOMPARE(reasonOn(child(root, "actionRow")), QString());
    }

    void numberFieldKeepsWhatIsTyped_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown"); // once the field is left
        QTest::addColumn<QString>("reason"); // empty: no note
        using L = ZavikLanguage;
        const auto row = [](const char *name, L language, const QString &typed, const QString &stored,
                            const QString &shown, const QString &reason) {
            QTest::addRow("%s, %s", name, qPrintable(zavik::rawValue(language)))
                << language << typed << stored << shown << reason;
        };
        const auto kept = [&row](const char *name, L language, const QString &typed, const QString &reason) {
            row(name, language, typed, typed, typed, reason);
        };
        const QString notANumber = QStringLiteral("Enter a plain number, for example 30, 500 or 1.5.");
        kept("a minus sign", L::english, "-5", "Cannot be negative. Enter 0 or a larger number.");
        kept("an exponent", L::english, "1e3", QString());
        kept("a decimal comma", L::english, "1,500", notANumber);
        kept("a unit", L::english, "10 MB", notANumber);
        kept("a plain number", L::english, "5", QString());
        kept("a fraction", L::english, "1.5", QString());
        // nan and infinity are words for no amount, whatever their sign or case.
        kept("nan", L::english, "nan", notANumber);
        kept("infinity", L::english, "INF", notANumber);
        kept("minus infinity", L::english, "-inf", notANumber);
        // Where the language writes a decimal comma, a comma is the decimal point: the rule stores the point
        // the engine reads, and the field shows the comma. The hint writes a fraction as the language does.
        row("a decimal comma", L::german, "1,5", "1.5", "1,5", QString());
        row("a decimal comma", L::french, "0,25", "0.25", "0,25", QString());
        row("a decimal comma", L::italian, "2,5", "2.5", "2,5", QString());
        row("a decimal comma", L::spanish, "1,5", "1.5", "1,5", QString());
        row("a decimal point", L::german, "1.5", "1.5", "1,5", QString());
        kept("a unit", L::german, "1,5 MB", "Gib nur eine Zahl ein, z. B. 30, 500 oder 1,5.");
        kept("two commas", L::french, "1,5,0", "Saisissez uniquement un nombre, par exemple 30, 500 ou 1,5.");
        kept("a decimal comma", L::japanese, "1,5", "30、500、1.5 のように数字のみを入力してください。");
    }

    // A size or day field never turns what is typed into another number: the text stays as typed, in the
    // field and in the rule (a decimal comma aside, stored as the engine's point), and the row says why it
    // cannot be used for as long as that is so, also once the field is left.
    void numberFieldKeepsWhatIsTyped()
    {
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, reason);
        ViewHarness view({false, language, false});
        OrganizationRule rule = primaryOnly();
        rule.conditionKind = RuleConditionKind::largerThanMB;
        rule.conditionValue.clear();
        view.store().setRules({rule});
        view.allowTexts({typed, shown});
        QQuickItem *root = view.loadInline(cardsQml, QSize(860, 640), {{QStringLiteral("ruleIds"), idsOf({rule})}});
        QVERIFY(root);
        QQuickItem *field = child(root, "plainInput");
        clickCentre(view, field);
        QVERIFY(field->hasActiveFocus());
        for (const QChar c : typed)
            QTest::keyClick(&view.window(), c.toLatin1());
        QQuickItem *row = child(root, "conditionRow");
        const auto note = [&] {
            QQuickItem *note = child(row, "valueProblem");
            return note && note->isVisible() ? child(note, "valueProblemText")->property("text").toString()
                                             : QString();
        };
        QCOMPARE(field->property("text").toString(), typed);
        QCOMPARE(view.store().rules()[0].conditionValue, stored);
        QCOMPARE(note(), reason);

        clickCentre(view, child(root, "nameField")); // ends the edit
        QVERIFY(!field->hasActiveFocus());
        QCOMPARE(field->property("text").toString(), shown);
        QCOMPARE(view.store().rules()[0].conditionValue, stored);
        QCOMPARE(note(), reason);
    }

    // Another action kind keeps the value as it is, for a change back, but no longer passes a value it
    // cannot use for what it means: a folder under "Rename with Template" is marked as naming every file
    // alike; a kind that takes no value shows what it does instead of a field, marks the value it keeps and
    // offers to clear it.
    void anActionKindChangeMarksTheKeptValue()
    {
        ViewHarness view;
        const OrganizationRule rule = primaryOnly(); // Move to Folder "Documents/PDF"
        view.store().setRules({rule});
        view.allowTexts({rule.actionValue});
        QQuickItem *root = view.loadInline(cardsQml, QSize(860, 640), {{QStringLiteral("ruleIds"), idsOf({rule})}});
        QVERIFY(root);
        QQuickItem *row = child(root, "actionRow");
        QQuickItem *field = child(row, "actionValueField");
        QQuickItem *problem = child(row, "valueProblem");
        const auto reason = [&] {
            return problem->isVisible() ? child(problem, "valueProblemText")->property("text").toString() : QString();
        };
        QVERIFY(!problem->isVisible());

        choose(view, child(row, "kindMenu"), zavik::rawValue(RuleActionKind::renameWithTemplate));
        QCOMPARE(view.store().rules()[0].actionValue, rule.actionValue);
        QVERIFY(field->isVisible());
        QCOMPARE(field->property("text").toString(), rule.actionValue);
        QCOMPARE(reason(), QStringLiteral("The template holds a \u201c/\u201d, which names a folder, but a rename "
                                          "only changes the name. Remove the \u201c/\u201d or use a move."));
        QVERIFY(!child(problem, "mendButton")->isVisible()); // the template is edited in its field

        choose(view, child(row, "kindMenu"), zavik::rawValue(RuleActionKind::moveToTrash));
        QCOMPARE(view.store().rules()[0].actionValue, rule.actionValue);
        QVERIFY(!field->isVisible());
        QQuickItem *note = child(row, "actionValueNote");
        QVERIFY(note->isVisible());
        QCOMPARE(note->property("text").toString(),
                 QStringLiteral("No parameter; moves to system Trash when executed"));
        QCOMPARE(reason(), QStringLiteral(
                               "This action takes no value; the step runs once \u201cDocuments/PDF\u201d is cleared."));
        view.screenshot(QStringLiteral("rule-editor"), QStringLiteral("kept-value-under-trash"));
        const QStringList faults = faultsBesidesData(view, valuePlaceholders(ZavikLanguage::english));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));

        choose(view, child(row, "kindMenu"), zavik::rawValue(RuleActionKind::moveToFolder));
        QCOMPARE(field->property("text").toString(), rule.actionValue);
        QVERIFY(!problem->isVisible());

        choose(view, child(row, "kindMenu"), zavik::rawValue(RuleActionKind::moveToTrash));
        clickCentre(view, child(problem, "mendButton"));
        QCOMPARE(view.store().rules()[0].actionValue, QString());
        QVERIFY(!problem->isVisible());
        QCOMPARE(view.store().rules()[0].actionKind, RuleActionKind::moveToTrash);
    }

    void aChoiceClosesItsMenu_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("choice");
        QTest::newRow("condition kind") << "conditionRow"
                                        << "kindMenu" << zavik::rawValue(RuleConditionKind::largerThanMB);
        QTest::newRow("relation") << "conditionRow"
                                  << "relationMenu"
                                  << "negated";
        QTest::newRow("action kind") << "actionRow"
                                     << "kindMenu" << zavik::rawValue(RuleActionKind::copyToFolder);
    }

    // Every pull-down of a row closes once a choice is made, the kind menus too, whose items mark the choice.
    void aChoiceClosesItsMenu()
    {
        QFETCH(QString, row);
        QFETCH(QString, menu);
        QFETCH(QString, choice);
        ViewHarness view;
        const OrganizationRule rule = primaryOnly();
        view.store().setRules({rule});
        QQuickItem *root = view.loadInline(cardsQml, QSize(860, 640), {{QStringLiteral("ruleIds"), idsOf({rule})}});
        QVERIFY(root);
        QQuickItem *button = child(child(root, qPrintable(row)), qPrintable(menu));
        clickCentre(view, button);
        auto *opened = button->property("menu").value<QObject *>();
        QVERIFY(opened && opened->property("visible").toBool());
        QObject *item = nullptr;
        for (QObject *each : opened->findChildren<QObject *>())
            if (each->objectName() == QStringLiteral("choice:") + choice) item = each;
        QVERIFY(item);
        QVERIFY(!item->property("text").toString().isEmpty()); // what a screen reader reads of it
        const QRectF area = qobject_cast<QQuickItem *>(item)->mapRectToScene(
            QRectF(0, 0, qobject_cast<QQuickItem *>(item)->width(), qobject_cast<QQuickItem *>(item)->height()));
        QTest::mouseClick(&view.window(), Qt::LeftButton, {}, area.center().toPoint());
        view.settleAnimations();
        QVERIFY(!opened->property("visible").toBool());
        QVERIFY(view.store().rules()[0] != rule);
    }

    // A click on the editor's free space keeps the card open and what is being typed where it is; the
    // card's own margin still closes it.
    void aClickBetweenRowsKeepsTheEditorOpen()
    {
        ViewHarness view;
        const OrganizationRule rule = primaryOnly();
        view.store().setRules({rule});
        view.allowTexts({QStringLiteral("png")});
        QQuickItem *root = view.loadInline(cardsQml, QSize(860, 640), {{QStringLiteral("ruleIds"), idsOf({rule})}});
        QVERIFY(root);
        QQuickItem *card = child(root, "card0");
        QQuickItem *draft = child(child(root, "conditionRow"), "draftField");
        clickCentre(view, draft);
        for (const char key : QByteArray("png"))
            QTest::keyClick(&view.window(), key);
        // Left of the THEN heading, in the column the branch lines run in: nothing there takes a click.
        QQuickItem *then = child(root, "thenBranch");
        QTest::mouseClick(&view.window(), Qt::LeftButton, {}, then->mapToScene(QPointF(20, -20)).toPoint());
        view.settleAnimations();
        QVERIFY(card->property("expanded").toBool());
        QCOMPARE(draft->property("text").toString(), QStringLiteral("png"));
        QCOMPARE(view.store().rules()[0].conditionValue, QStringLiteral("pdf, docx, png"));
        QTest::mouseClick(&view.window(), Qt::LeftButton, {},
                          card->mapToScene(QPointF(card->width() - 4, 200)).toPoint());
        view.settleAnimations();
        QVERIFY(!card->property("expanded").toBool());
    }

    // The risky-background switch shows only while the pipeline holds a high-risk action, writes the policy
    // and turns the badge's tooltip with it; the background switch writes its own field alone.
    void riskyBackgroundSwitch()
    {
        ViewHarness view;
        const OrganizationRule rule = risky();
        view.store().setRules({rule});
        QQuickItem *root = view.loadInline(cardsQml, QSize(860, 640), {{QStringLiteral("ruleIds"), idsOf({rule})}});
        QVERIFY(root);
        QQuickItem *actionRow = child(root, "actionRow");
        QCOMPARE(actionRow->property("riskHelp").toString(), QStringLiteral("高风险动作：此规则允许在后台自动执行"));
        clickCentre(view, child(child(root, "riskyToggle"), "policySwitch"));
        QCOMPARE(view.store().rules()[0].backgroundExecutionPolicy, RuleBackgroundExecutionPolicy::safeActionsOnly);
        QCOMPARE(actionRow->property("riskHelp").toString(), QStringLiteral("高风险动作：后台默认不会自动执行"));
        clickCentre(view, child(child(root, "backgroundToggle"), "policySwitch"));
        QCOMPARE(view.store().rules()[0].allowsBackgroundExecution, false);
        QCOMPARE(view.store().rules()[0].backgroundExecutionPolicy, RuleBackgroundExecutionPolicy::safeActionsOnly);
        // Safe kinds only: the switch goes, since the policy changes nothing for them.
        view.store().updateRule(rule.id, [](OrganizationRule edited) {
            edited.actionKind = RuleActionKind::copyToFolder;
            edited.actionSteps.clear();
            return edited;
        });
        QVERIFY(!child(root, "riskyToggle")->isVisible());
        QVERIFY(!child(root, "riskBadge")->isVisible());
    }

    void aDoubleClickOnADeleteRemovesOne_data()
    {
        QTest::addColumn<QString>("rows"); // the rows' object name
        QTest::addColumn<QString>("button");
        QTest::newRow("conditions") << u"conditionRow"_s << u"deleteButton"_s;
        QTest::newRow("actions") << u"actionRow"_s << u"deleteButton"_s;
        QTest::newRow("exclusions") << u"exclusionRow"_s << u"exclusionDelete"_s;
    }
    // Three alike rows: a double click on the first one's delete removes it, the next row moves up under the
    // still pointer, and the second click removes nothing more.
    void aDoubleClickOnADeleteRemovesOne()
    {
        QFETCH(QString, rows);
        QFETCH(QString, button);
        ViewHarness view;
        OrganizationRule rule = primaryOnly();
        for (const QString &name : {u"draft"_s, u"copy"_s, u"old"_s}) {
            rule.additionalConditions.append(condition(RuleConditionKind::nameContains, name));
            rule.actionSteps.append(RuleActionStep{QUuid::createUuid(), RuleActionKind::assignLocalTag, name});
            rule.exclusions.append(ExclusionRule{QUuid::createUuid(), true, ExclusionKind::nameContains, name});
        }
        view.store().setRules({rule});
        QQuickItem *root = view.loadInline(cardsQml, QSize(860, 1400), {{u"ruleIds"_s, idsOf({rule})}});
        QVERIFY(root);
        const auto deletes = [&] {
            QList<QQuickItem *> found;
            for (QQuickItem *row : descendants(root, qPrintable(rows)))
                if (QQuickItem *each = child(row, qPrintable(button)); each && each->isVisible()) found.append(each);
            return found;
        };
        const qsizetype before = deletes().size();
        QVERIFY(before >= 3);
        const QPointF point = centreOf(deletes().first());
        const int at = nextPointerTime();
        stampedClick(view.window(), point, at);
        // The rows below glide up once the removed one is laid out of the way.
        view.settleAnimations();
        view.settleAnimations();
        QCOMPARE(deletes().size(), before - 1);
        QVERIFY(view.settleUntil([&] { return liesOn(deletes().first(), point); }));
        stampedClick(view.window(), point, at + 120);
        view.settleAnimations();
        QCOMPARE(deletes().size(), before - 1);
    }

    // The editor's structural edits by id: adds, deletions, group edits; rows follow without a reset.
    void structuralEdits()
    {
        ViewHarness view;
        const OrganizationRule rule = primaryOnly();
        view.store().setRules({rule});
        QQuickItem *root = view.loadInline(cardsQml, QSize(860, 900), {{QStringLiteral("ruleIds"), idsOf({rule})}});
        QVERIFY(root);
        for (const char *button : {"addCondition", "addConditionGroup", "addExclusion", "addAction"})
            clickCentre(view, child(root, button));
        OrganizationRule now = view.store().rules()[0];
        QCOMPARE(now.additionalConditions.size(), 1);
        QCOMPARE(now.conditionGroups.size(), 1);
        QCOMPARE(now.conditionGroups[0].conditions.size(), 1);
        QCOMPARE(now.exclusions.size(), 1);
        QCOMPARE(now.actionSteps.size(), 1);
        QVERIFY(child(root, "ruleExclusions")->isVisible());
        QCOMPARE(child(root, "whenBranch")->property("title").toString(), QStringLiteral("AND"));

        QQuickItem *group = child(root, "conditionGroup");
        auto *model = group->property("conditionModel").value<GroupConditionModel *>();
        QVERIFY(model);
        QSignalSpy resets(model->conditions(), &QAbstractItemModel::modelReset);
        // A single condition has no delete; with two, both have.
        QVERIFY(!child(group, "deleteButton")->isVisible());
        clickCentre(view, child(group, "groupAdd"));
        clickCentre(view, child(group, "groupAdd"));
        QCOMPARE(descendants(group, "groupCondition").size(), 3);
        QVERIFY(child(group, "deleteButton")->isVisible());
        const QList<RuleCondition> three = view.store().rules()[0].conditionGroups[0].conditions;
        model->dropCondition(model->dragPrefix() + zavik::uuidText(three[2].id),
                             model->dragPrefix() + zavik::uuidText(three[0].id));
        QCOMPARE(view.store().rules()[0].conditionGroups[0].conditions,
                 (QList<RuleCondition>{three[2], three[0], three[1]}));
        QCOMPARE(resets.size(), 0);

        clickCentre(view, child(child(root, "ruleExclusions"), "exclusionDelete"));
        clickCentre(view, child(group, "groupDelete"));
        clickCentre(view, child(descendants(root, "conditionRow")[1], "deleteButton"));
        clickCentre(view, child(descendants(root, "actionRow")[1], "deleteButton"));
        QCOMPARE(view.store().rules()[0], rule);
        QVERIFY(!child(root, "ruleExclusions")->isVisible());
        QCOMPARE(child(root, "whenBranch")->property("title").toString(), QString());
    }
};

ZAVIK_VIEW_TEST_MAIN(TestRuleEditorRows)
#include "tst_rule_editor_rows.moc"
