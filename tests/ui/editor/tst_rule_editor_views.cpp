#include "ui/editor/rule_card_controller.h"
#include "ui/support_rule_editor_views.h"
#include "ui/support_view_harness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QSize cardPageSize(760, 470);

RuleCondition condition(RuleConditionKind kind, const QString &value)
{
    return RuleCondition{QUuid::createUuid(), kind, value, false};
}

OrganizationRule rule(const QString &name)
{
    OrganizationRule made;
    made.name = name;
    made.conditionKind = RuleConditionKind::fileExtension;
    made.conditionValue = QStringLiteral("pdf, docx");
    made.additionalConditions = {condition(RuleConditionKind::nameContains, QStringLiteral("invoice"))};
    made.actionKind = RuleActionKind::moveToFolder;
    made.actionValue = QStringLiteral("Documents/Invoices");
    return made;
}

// The collapsed card in each look a user can give it: enabled, off, pinned, a name of spaces, a long name.
QList<OrganizationRule> cardRules()
{
    OrganizationRule off = rule(QStringLiteral("Screenshots to Pictures"));
    off.isEnabled = false;
    off.conflictStrategy = RuleConflictStrategy::continueMatching;
    OrganizationRule pinned = rule(QStringLiteral("Invoices"));
    pinned.isPinnedToMenuBar = true;
    OrganizationRule spaces = rule(QStringLiteral("   "));
    spaces.conditionKind = RuleConditionKind::largerThanMB;
    spaces.conditionValue = QStringLiteral("500");
    spaces.isConditionNegated = true;
    OrganizationRule longName =
        rule(QStringLiteral("Quarterly reports from the finance team that arrive by mail and need a home"));
    longName.actionKind = RuleActionKind::runShellScript;
    longName.actionValue = QStringLiteral("echo secret");
    return {rule(QStringLiteral("PDF documents")), off, pinned, spaces, longName};
}

const char cardsQml[] = R"(
    import QtQuick
    import Zavik.Ui
    Column {
        property var ruleIds
        property int expandedCount: 0
        padding: 12
        spacing: 10
        Repeater {
            model: ruleIds
            RuleCard {
                required property string modelData
                required property int index
                objectName: "card" + index
                width: 736
                ruleId: modelData
                expanded: index < expandedCount
            }
        }
    })";

QStringList summaries(ZavikStore &store, const QList<OrganizationRule> &rules)
{
    QStringList texts;
    for (const OrganizationRule &rule : rules) {
        RuleCardController card;
        card.setStore(&store);
        card.setRuleId(zavik::uuidText(rule.id));
        texts << card.summary() << card.displayName();
    }
    return texts;
}



void type(QQuickWindow &window, const QString &text)
{
    for (const QChar character : text)
        QTest::keyClick(&window, character.toLatin1());
}


QList<ViewLook> looksWithChinese()
{
    QList<ViewLook> looks = reviewedLooks();
    looks.append(chineseLooks());
    looks.append({true, ZavikLanguage::english, true});
    return looks;
}

} // namespace

class TestRuleEditorViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ViewHarness::failOnAnyWarning(); }

    void cards_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<QString>("state");
        for (const ViewLook &look : looksWithChinese())
            for (const char *state : {"collapsed", "expanded", "running"})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(state), look.suffix())))
                    << look << QString::fromLatin1(state);
    }

    // Collapsed cards in every look; expanded headers idle and while a run disables every execute button.
    void cards()
    {
        QFETCH(ViewLook, look);
        QFETCH(QString, state);
        ViewHarness view(look);
        view.store().setRules(cardRules());
        const QList<OrganizationRule> rules = view.store().rules();
        if (state == u"running") {
            RuleExecutionSession session;
            session.stage = RuleExecutionStage::executing;
            view.store().setRuleExecutionSession(session);
        }
        const int expandedCount = state == u"collapsed" ? 0 : 2;
        QQuickItem *root = view.loadInline(cardsQml, cardPageSize,
                                           {{QStringLiteral("ruleIds"), idsOf(rules)},
                                            {QStringLiteral("expandedCount"), expandedCount}});
        QVERIFY(root);
        QQuickItem *first = child(root, "card0");
        QVERIFY(first);
        QCOMPARE(child(first, "titleButton")->isVisible(), expandedCount == 0);
        if (expandedCount > 0) {
            QCOMPARE(child(first, "execute")->isEnabled(), state != u"running");
            // An enabled rule's execute waits for the run; the second rule is off, so its button never is.
            QVERIFY(!child(child(root, "card1"), "execute")->isEnabled());
            QVERIFY(child(child(root, "card1"), "dryRun")->isEnabled());
        }
        view.screenshot(QStringLiteral("rule-card"), state);
        const QStringList faults =
            faultsBesidesData(view, summaries(view.store(), rules) + valuePlaceholders(look.language));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
    }

    // The title expands, a tap on the expanded card's background collapses it, pin and strategy write the
    // rule by its id, and a store write while the name is typed leaves the typed text alone.
    void cardBehaviour()
    {
        ViewHarness view;
        view.store().setRules(cardRules());
        const QList<OrganizationRule> rules = view.store().rules();
        QQuickItem *root = view.loadInline(cardsQml, cardPageSize, {{QStringLiteral("ruleIds"), idsOf(rules)}});
        QVERIFY(root);
        QQuickItem *card = child(root, "card3");
        QVERIFY(card);
        clickCentre(view, child(card, "titleButton"));
        QVERIFY(card->property("expanded").toBool());
        view.screenshot(QStringLiteral("rule-card"), QStringLiteral("expanded-one")); // lays the header out

        QQuickItem *name = child(card, "nameField");
        QCOMPARE(name->property("text").toString(), QStringLiteral("   "));
        clickCentre(view, name);
        QVERIFY(name->hasActiveFocus());
        QTest::keyClick(&view.window(), Qt::Key_End);
        type(view.window(), QStringLiteral("Big"));
        QCOMPARE(view.store().rules()[3].name, QStringLiteral("   Big"));
        // Another control writes the rule while the field is typed in: the field keeps what was typed.
        view.store().updateRule(rules[3].id, [](OrganizationRule edited) {
            edited.name = QStringLiteral("Elsewhere");
            return edited;
        });
        QCOMPARE(name->property("text").toString(), QStringLiteral("   Big"));
        type(view.window(), QStringLiteral("!"));
        QCOMPARE(view.store().rules()[3].name, QStringLiteral("   Big!"));

        // A header button does not take the focus from the field. With five rules pinned, the pin is refused and
        // the status line says why; with room, it puts the rule in the tray's quick panel and its help then
        // offers to take it out.
        QQuickItem *pin = child(card, "pin");
        QCOMPARE(pin->property("help").toString(), QStringLiteral("Pin to Tray Menu"));
        for (const int other : {0, 1})
            QVERIFY(view.store().setRulePinnedToMenuBar(rules[other].id, true));
        OrganizationRule fourth = rule(QStringLiteral("Fourth")), fifth = rule(QStringLiteral("Fifth"));
        fourth.isPinnedToMenuBar = fifth.isPinnedToMenuBar = true;
        view.store().setRules(QList<OrganizationRule>(view.store().rules()) << fourth << fifth);
        clickCentre(view, pin);
        QVERIFY(!view.store().rules()[3].isPinnedToMenuBar);
        QCOMPARE(view.store().statusMessage(), QStringLiteral("The tray menu can show up to 5 favorite rules"));
        view.store().setRules(view.store().rules().first(5));
        clickCentre(view, pin);
        QVERIFY(view.store().rules()[3].isPinnedToMenuBar);
        QCOMPARE(pin->property("help").toString(), QStringLiteral("Remove from Tray Menu"));
        QVERIFY(name->hasActiveFocus());
        QVERIFY(card->property("expanded").toBool());

        // The background beside the editor collapses the card; the list order does not matter to it.
        view.store().setRules({view.store().rules()[3], rules[0], rules[1], rules[2], rules[4]});
        QTest::mouseClick(&view.window(), Qt::LeftButton, {},
                          card->mapToScene(QPointF(card->width() - 5, 60)).toPoint());
        view.settleAnimations();
        QVERIFY(!card->property("expanded").toBool());
        QCOMPARE(view.store().rules()[0].name, QStringLiteral("   Big!"));

        auto *menu = qobject_cast<QQuickItem *>(child(card, "strategyMenu"));
        QMetaObject::invokeMethod(menu, "chosen", Q_ARG(QString, zavik::rawValue(RuleConflictStrategy::continueMatching)));
        QCOMPARE(view.store().rules()[0].conflictStrategy, RuleConflictStrategy::continueMatching);
        QCOMPARE(view.store().rules()[1].conflictStrategy, RuleConflictStrategy::stopAfterMatch);
    }

    void valueEditors_data()
    {
        QTest::addColumn<ViewLook>("look");
        for (const ViewLook &look : looksWithChinese())
            QTest::newRow(qPrintable(look.suffix())) << look;
    }

    // The three value editors, the token input empty, with chips and with a chip wider than its row; none
    // of them writes what it only shows.
    void valueEditors()
    {
        QFETCH(ViewLook, look);
        ViewHarness view(look);
        view.store().setRules({rule(QStringLiteral("Shown"))});
        // The values the editors show, as a user typed them.
        view.allowTexts({QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("draft"),
                         QStringLiteral("Quarterly-report-of-the-finance-department-for-the-regional-office-north-and-"
                                        "east-2026")});
        int saves = 0;
        QObject::connect(&view.store(), &ZavikStore::rulesChanged, [&] { ++saves; });
        QQuickItem *root = view.loadInline(R"(
            import QtQuick
            import Zavik.Ui
            Column {
                padding: 14
                spacing: 12
                width: 420
                RuleConditionValueInput { objectName: "emptyInput"; width: 380; kind: "扩展名"; value: "" }
                RuleConditionValueInput { objectName: "chipsInput"; width: 380; kind: "扩展名"; value: "pdf, pdf, png;jpg" }
                RuleConditionValueInput {
                    objectName: "wideInput"; width: 380; kind: "名称包含"
                    value: "Quarterly-report-of-the-finance-department-for-the-regional-office-north-and-east-2026, draft"
                }
                RuleConditionValueInput { objectName: "numberInput"; width: 380; kind: "大于 MB"; value: "12.5 MB" }
                RuleConditionValueInput { objectName: "noteInput"; width: 380; kind: "重复文件"; value: "ignored" }
                RuleConditionValueInput { objectName: "placeholderInput"; width: 380; kind: "最近修改天数"; value: "" }
            })",
                                           QSize(420, 400));
        QVERIFY(root);
        QCOMPARE(child(child(root, "emptyInput"), "chips")->isVisible(), false);
        QCOMPARE(child(child(root, "chipsInput"), "tokenInput")->property("controller").value<QObject *>()
                     ->property("tokens").toStringList(),
                 (QStringList{"pdf", "png", "jpg"}));
        QVERIFY(child(child(root, "noteInput"), "valueNote"));
        QCOMPARE(child(child(root, "numberInput"), "plainInput")->property("text").toString(), QStringLiteral("12.5 MB"));
        view.screenshot(QStringLiteral("rule-value-inputs"), QStringLiteral("all"));
        QCOMPARE(saves, 0);
        // The chip wider than its row overflows on a row of its own: that is data, not a fault of the view.
        QStringList faults = faultsBesidesData(view, {});
        faults.removeIf([](const QString &fault) { return fault.contains(u"Quarterly-report"); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
    }

    // Typing into the token input: a separator turns the draft into a chip and empties the field it is
    // typed in; the first edit writes the canonical form; a chip's button removes it.
    void tokenTyping()
    {
        ViewHarness view;
        view.allowTexts({QStringLiteral("png"), QStringLiteral("m")}); // typed in the test
        QQuickItem *root = view.loadInline(R"(
            import QtQuick
            import Zavik.Ui
            RuleMultiValueTokenInput {
                id: input
                property var written: []
                width: 300
                kind: "扩展名"
                value: "pdf;pdf"
                onValueEdited: value => { written.push(value); input.value = value }
            })",
                                           QSize(320, 120));
        QVERIFY(root);
        QQuickItem *field = child(root, "draftField");
        clickCentre(view, field);
        type(view.window(), QStringLiteral("png,"));
        QCOMPARE(field->property("text").toString(), QString());
        type(view.window(), QStringLiteral("m"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("m"));
        QTest::keyClick(&view.window(), Qt::Key_Return);
        QCOMPARE(field->property("text").toString(), QString());
        const QStringList written = root->property("written").toStringList();
        QCOMPARE(written.first(), QStringLiteral("pdf, p"));
        QCOMPARE(written.last(), QStringLiteral("pdf, png, m"));
        view.screenshot(QStringLiteral("rule-token-input"), QStringLiteral("typed"));
        auto *remove = descendants(root, "removeChip").at(0);
        clickCentre(view, remove);
        QCOMPARE(root->property("value").toString(), QStringLiteral("png, m"));
        QVERIFY(field->hasActiveFocus());

        // A kind change re-splits without writing; an outside change clears the draft under the caret.
        const qsizetype writes = root->property("written").toList().size();
        root->setProperty("kind", QStringLiteral("名称匹配正则"));
        type(view.window(), QStringLiteral("zz"));
        QCOMPARE(root->property("written").toList().size(), writes + 2);
        root->setProperty("value", QStringLiteral("x, y"));
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(root->property("controller").value<QObject *>()->property("tokens").toStringList(),
                 (QStringList{"x", "y"}));
    }

    void pieces_data()
    {
        QTest::addColumn<ViewLook>("look");
        for (const ViewLook &look : looksWithChinese())
            QTest::newRow(qPrintable(look.suffix())) << look;
    }

    // Both strategy menus in both cases, the select label short and long, the relation pills and the two
    // drag previews; then the rule menu opened.
    void pieces()
    {
        QFETCH(ViewLook, look);
        ViewHarness view(look);
        QQuickItem *root = view.loadInline(R"(
            import QtQuick
            import Zavik.Ui
            Column {
                padding: 14
                spacing: 12
                Row {
                    spacing: 10
                    ConflictStrategyMenu { objectName: "stop"; kind: "rule"; selection: "命中后停止" }
                    ConflictStrategyMenu { kind: "rule"; selection: "继续匹配后续规则" }
                    ConflictStrategyMenu { kind: "plan"; selection: "自动改名" }
                    ConflictStrategyMenu { kind: "plan"; selection: "跳过" }
                }
                Row {
                    spacing: 10
                    RuleBuilderSelectLabel { title: Localizer.phrase("IS", Store.appLanguage); minWidth: 116 }
                    RuleBuilderSelectLabel { title: Localizer.phrase("超过未修改天数", Store.appLanguage); minWidth: 145 }
                    RuleBuilderRelationPill { title: "AND" }
                    RuleBuilderRelationPill { title: "OR" }
                }
                Row {
                    spacing: 10
                    RuleDragPreview { title: "IF TRUE"; name: Localizer.phrase("扩展名", Store.appLanguage) }
                    RuleDragPreview { title: "THEN"; name: Localizer.phrase("移动到文件夹", Store.appLanguage) }
                }
            })",
                                           QSize(720, 260));
        QVERIFY(root);
        view.screenshot(QStringLiteral("rule-pieces"), QStringLiteral("all"));
        const QStringList faults = view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        auto *stop = child(root, "stop");
        QCOMPARE(stop->property("ink").value<QColor>(), QColor::fromRgb(245, 158, 11));
        clickCentre(view, stop);
        QVERIFY(stop->property("menu").value<QObject *>()->property("visible").toBool());
        view.screenshot(QStringLiteral("rule-pieces"), QStringLiteral("menu-open"));
    }
};

ZAVIK_VIEW_TEST_MAIN(TestRuleEditorViews)
#include "tst_rule_editor_views.moc"
