// A rule written through the editor of the built program on a desktop, as a user writes one: a new rule, a
// condition's kind and value changed (a pattern with a counted repetition), a negated condition, a group of
// alternatives, a destination; its Dry Run, its run, and the files on disk. Then the values the engine could
// not use: a move made a rename, whose template is the folder the move kept, named by the Dry Run and run
// nowhere; a number field that keeps a minus sign as typed and says why until it is mended, a negated pattern
// with an error marked on its row, a Dry Run that names that row and lists nothing though a new download
// fits the rest of the rule, a run that moves nothing, and an emptied destination named the same way.

#include "e2e_desktop/desktop_journey.h"
#include "model/zavik_localizer.h"

#include <QtTest>

class TestRuleEditor : public DesktopJourney {
    Q_OBJECT

    std::optional<AccessibleNode> m_mainWindow;
    QMap<QString, QByteArray> m_homeBefore;

    // The showing controls of that name and role from the top of the screen down: rows of one kind are
    // told apart by where they are, as a user tells them apart.
    QList<AccessibleEntry> fromTop(const QString &name, const QString &role = {})
    {
        QList<AccessibleEntry> found = seen().named(name, role);
        std::ranges::stable_sort(found, {},
                                 [&](const AccessibleEntry &entry) { return m_bus->extents(entry.node).y(); });
        return found;
    }

    // The `place`th control of that name from the bottom (0: the lowest), once the page is scrolled so
    // that it shows in the window's middle part, as a user scrolls to what they look for.
    std::optional<AccessibleEntry> revealed(const QString &name, int place, const QString &role)
    {
        const QRect window = m_bus->extents(*m_mainWindow);
        const QRect middle = window.adjusted(0, window.height() / 5, 0, -window.height() / 5);
        waitFor(name, role, 3'000); // what has just been added may take a moment to show
        for (int turn = 0; turn < 30; ++turn) {
            const QList<AccessibleEntry> found = fromTop(name, role);
            int steps = turn < 10 ? -2 : 2; // nothing of that name shows: look above, then below
            if (place < found.size()) {
                const AccessibleEntry entry = found.at(found.size() - 1 - place);
                const QRect area = m_bus->extents(entry.node);
                if (middle.contains(area.center())) return entry;
                steps = area.center().y() < middle.top() ? -2 : 2;
            }
            XDisplay::scroll(window.center(), steps);
            QTest::qWait(300);
        }
        return std::nullopt;
    }

    bool clickFromBottom(const QString &name, int place = 0, const QString &role = {})
    {
        const std::optional<AccessibleEntry> control = revealed(name, place, role);
        return control && clickAt(control->node);
    }

    // Opens the pull-down of that name (the lowest, or `place` above it) and chooses the item, as a user does
    // with the pointer; the menu closes.
    bool choose(const QString &menu, const QString &item, int place = 0)
    {
        return clickFromBottom(menu, place) && click(item, QStringLiteral("menu item")) &&
               waitForGone(item, QStringLiteral("menu item"), 5'000);
    }

    // Into the lowest text field of that name, replacing what it holds, then on to the next control.
    bool typeIntoLowest(const QString &name, const QString &text)
    {
        return clickFromBottom(name, 0, QStringLiteral("text")) && XDisplay::key(QStringLiteral("ctrl+a")) &&
               XDisplay::type(text) && XDisplay::key(QStringLiteral("Tab"));
    }

    // The note under a row, once it shows.
    bool rowSays(const QString &reason) { return waitFor(reason, {}, 5'000).has_value(); }

    QString conditionKind(const char *source) const { return phrase(QString::fromUtf8(source)); }

    // Though the rest of the rule takes files, its Dry Run names the rows whose values cannot be used and
    // lists nothing, ▶ finds nothing to run, and no file on disk changed. `step` names the Dry Run's
    // screenshot.
    void runsNowhere(const QString &step)
    {
        QVERIFY(clickFromBottom(phrase(QStringLiteral("Dry Run")), 0, QStringLiteral("push button")));
        QVERIFY2(waitFor(phrase(QStringLiteral("此规则中有无法使用的值"))), qPrintable(seen().dump()));
        const QString confirm = phrase(QStringLiteral("确认执行"));
        QVERIFY(waitFor(confirm, QStringLiteral("push button")));
        QTest::qWait(800); // the panel has faded in
        screenshot(*m_mainWindow, step);
        QCOMPARE(planRows().size(), 0);
        QVERIFY(click(phrase(QStringLiteral("完成")), QStringLiteral("push button")));
        QVERIFY(waitForGone(confirm, QStringLiteral("push button")));

        // The Dry Run has put its own line in the status bar: the one ▶ leaves there is new.
        QVERIFY(clickFromBottom(phrase(QStringLiteral("执行此规则")), 0, QStringLiteral("push button")));
        QVERIFY2(
            waitFor(phrase(QStringLiteral("“%@”当前没有可执行的整理方案"), {QStringLiteral("Invoices and photos")})),
            qPrintable(seen().dump()));
        QCOMPARE(filesBelow(m_home.path()), m_homeBefore);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = prepareDesktop();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        const QList<std::pair<QString, QByteArray>> files{
            {QStringLiteral("Downloads/invoice-2026.pdf"), QByteArray("%PDF-1.4 invoice\n")},
            {QStringLiteral("Downloads/invoice-2026-draft.pdf"), QByteArray("%PDF-1.4 draft\n")},
            {QStringLiteral("Downloads/holiday-2025.jpg"), QByteArray("\xff\xd8\xff\xe0 jpeg")},
            {QStringLiteral("Downloads/report-2026.pdf"), QByteArray("%PDF-1.4 report\n")},
            {QStringLiteral("Downloads/notes-12.txt"), QByteArray("notes\n")},
        };
        for (const auto &[path, content] : files)
            QVERIFY(writeHomeFile(path, content));
        m_homeBefore = filesBelow(m_home.path());
    }

    void cleanupTestCase() { leaveDesktop(); }

    // Started without a tray, the window opens on the onboarding; its steps lead to the rules page.
    void toTheRulesPage()
    {
        m_mainWindow = startThroughOnboarding();
        QVERIFY2(m_mainWindow, qPrintable(startReport()));
    }

    // A new rule, opened by its own chevron: the one on the line of its switch.
    void newRule()
    {
        QVERIFY(click(phrase(QStringLiteral("新建规则")), QStringLiteral("push button")));
        QVERIFY(click(phrase(QStringLiteral("自定义规则"))));
        const std::optional<AccessibleEntry> toggle =
            waitFor(phrase(QStringLiteral("新规则")), QStringLiteral("check box"));
        QVERIFY(toggle);
        const int line = restingArea(toggle->node).center().y();
        std::optional<AccessibleEntry> chevron;
        for (const AccessibleEntry &each : seen().named(phrase(QStringLiteral("展开规则"))))
            if (!chevron || std::abs(m_bus->extents(each.node).center().y() - line) <
                                std::abs(m_bus->extents(chevron->node).center().y() - line))
                chevron = each;
        QVERIFY(chevron && clickAt(chevron->node));
        QVERIFY(typeInto(phrase(QStringLiteral("规则名称")), QStringLiteral("Invoices and photos")));
    }

    // WHEN the name matches a pattern of a word, a hyphen and four or more digits (its comma belongs to the
    // pattern), AND it does not contain "draft", AND (it contains "invoice" OR its extension is jpg); THEN
    // move it to "Sorted".
    void writeTheRule()
    {
        QVERIFY2(choose(conditionKind("扩展名"), conditionKind("名称匹配正则")), qPrintable(seen().dump()));
        QVERIFY(clickFromBottom(phrase(QStringLiteral("删除")), 0, QStringLiteral("push button"))); // the "pdf" chip
        const QString pattern = phrase(QStringLiteral("每行或逗号分隔一个正则，例如 ^IMG_.*"));
        QVERIFY(typeIntoLowest(pattern, QStringLiteral("^[a-z]+-[0-9]{4,}")));

        // The add bar lies below the conditions and their groups: its button is the lowest of its name.
        const QString addCondition = phrase(QStringLiteral("添加条件"));
        const QString names = phrase(QStringLiteral("例如 截图, 发票, 合同"));
        QVERIFY(clickFromBottom(addCondition));
        QVERIFY2(choose(phrase(QStringLiteral("CONTAINS")), phrase(QStringLiteral("DOES NOT CONTAIN"))),
                 qPrintable(seen().dump()));
        QVERIFY(typeIntoLowest(names, QStringLiteral("draft")));

        QVERIFY(clickFromBottom(phrase(QStringLiteral("添加条件组"))));
        QVERIFY2(choose(phrase(QStringLiteral("AND")), phrase(QStringLiteral("任一满足"))), qPrintable(seen().dump()));
        QVERIFY(typeIntoLowest(names, QStringLiteral("invoice")));
        QVERIFY(clickFromBottom(addCondition, 1)); // the group's own, above the add bar
        QVERIFY2(choose(conditionKind("名称包含"), conditionKind("扩展名")), qPrintable(seen().dump()));
        QVERIFY(typeIntoLowest(phrase(QStringLiteral("例如 pdf, docx, md")), QStringLiteral("jpg")));

        QVERIFY(
            typeIntoLowest(phrase(QStringLiteral("目标文件夹，例如 文档/PDF")), QStringLiteral("Documents/Sorted")));
        QVERIFY(revealed(QStringLiteral("Invoices and photos"), 0, QStringLiteral("check box")));
        screenshot(*m_mainWindow, QStringLiteral("rule-written"));
    }

    // Its Dry Run lists exactly the two files the rule describes; run, they are in "Sorted" and nothing else
    // moved or changed.
    void dryRunAndRun()
    {
        QVERIFY(clickFromBottom(phrase(QStringLiteral("Dry Run")), 0, QStringLiteral("push button")));
        QVERIFY2(waitFor(phrase(QStringLiteral("确认执行")), QStringLiteral("push button")), qPrintable(seen().dump()));
        QTRY_COMPARE_WITH_TIMEOUT(planRows().size(), 2, patienceMs);
        QStringList listed;
        for (const AccessibleEntry &row : planRows())
            listed.append(row.name);
        listed.sort();
        QCOMPARE(listed, (QStringList{QStringLiteral("holiday-2025.jpg"), QStringLiteral("invoice-2026.pdf")}));
        QTest::qWait(800); // the panel has faded in
        screenshot(*m_mainWindow, QStringLiteral("rule-dry-run"));
        QCOMPARE(releaseProtectedPlans(2), 2);

        QVERIFY(click(phrase(QStringLiteral("确认执行")), QStringLiteral("push button")));
        QVERIFY(waitFor(phrase(QStringLiteral("撤销本次整理")), QStringLiteral("push button")));
        QMap<QString, QByteArray> expected = m_homeBefore;
        for (const char *name : {"invoice-2026.pdf", "holiday-2025.jpg"}) {
            const QString file = QString::fromLatin1(name);
            expected.insert(QStringLiteral("Downloads/Documents/Sorted/") + file,
                            expected.take(QStringLiteral("Downloads/") + file));
        }
        QTRY_COMPARE_WITH_TIMEOUT(filesBelow(m_home.path()), expected, patienceMs);
        screenshot(*m_mainWindow, QStringLiteral("rule-run"));
        QVERIFY(click(phrase(QStringLiteral("完成")), QStringLiteral("push button")));
        // The run panel fades out over the editor: a click meant for the editor waits until it has gone.
        QVERIFY(waitForGone(phrase(QStringLiteral("撤销本次整理")), QStringLiteral("push button"), 5'000));
        m_homeBefore = filesBelow(m_home.path());
    }

    // The move made a rename: the template is the folder the move kept, which no rename can reach, and the
    // row says so. The Dry Run names the row and lists none of the files the rest of the rule takes (the two
    // it moved); ▶ finds nothing to run, and no file on disk changed. Made a move again, the row is mended.
    void aMoveMadeARename()
    {
        const QString move = phrase(QStringLiteral("移动到文件夹"));
        const QString rename = phrase(QStringLiteral("按模板重命名"));
        QVERIFY2(choose(move, rename), qPrintable(seen().dump()));
        const QString namesAFolder =
            phrase(QStringLiteral("模板中含有“/”，它指向文件夹，而重命名只改变名称。请去掉“/”，或改用移动动作。"));
        QVERIFY2(rowSays(namesAFolder), qPrintable(seen().dump()));
        screenshot(*m_mainWindow, QStringLiteral("rule-move-made-a-rename"));

        runsNowhere(QStringLiteral("rule-dry-run-names-folder-template"));
        if (QTest::currentTestFailed()) return;

        QVERIFY2(choose(rename, move), qPrintable(seen().dump()));
        QVERIFY(waitForGone(namesAFolder));
    }

    // The first condition made a size: the pattern left in it is no number, and the row says so. Cleared and
    // written as -5, the field keeps the minus sign: the row says a size cannot be negative, also once the
    // field is left, until it is mended to 0.
    void aBadNumber()
    {
        QVERIFY2(choose(conditionKind("名称匹配正则"), conditionKind("大于 MB")), qPrintable(seen().dump()));
        // The hint shows a fraction as the user's language writes it ("1,5" in German).
        const QString fraction = QLocale(localeIdentifier(journeyFromEnvironment().language)).toString(1.5);
        const QString notANumber = phrase(QStringLiteral("请输入纯数字，例如 30、500 或 %@。"), {fraction});
        QVERIFY2(rowSays(notANumber), qPrintable(seen().dump()));
        const QString size = phrase(QStringLiteral("文件大小（MB）"));
        QVERIFY(clickFromBottom(size, 0, QStringLiteral("text")));
        QVERIFY(XDisplay::key(QStringLiteral("ctrl+a")) && XDisplay::key(QStringLiteral("BackSpace")));
        QVERIFY(waitForGone(notANumber));
        // The minus goes as a key: a text starting with one would read as an option of the typing tool.
        QVERIFY(XDisplay::key(QStringLiteral("minus")) && XDisplay::type(QStringLiteral("5")) &&
                XDisplay::key(QStringLiteral("Tab")));
        const QString negative = phrase(QStringLiteral("不能为负数，请输入 0 或更大的数字。"));
        QVERIFY2(rowSays(negative), qPrintable(seen().dump()));
        screenshot(*m_mainWindow, QStringLiteral("rule-negative-size-kept"));
        QVERIFY(typeIntoLowest(size, QStringLiteral("0")));
        QVERIFY(waitForGone(negative));
    }

    // A new download that the rest of the rule takes, and a negated pattern with an error: the row says its
    // pattern cannot be used; the Dry Run names the row and lists nothing, and a run moves nothing.
    void aNegatedBadPattern()
    {
        QVERIFY(writeHomeFile(QStringLiteral("Downloads/invoice-2027.pdf"), QByteArray("%PDF-1.4 new invoice\n")));
        m_homeBefore = filesBelow(m_home.path());
        // The new condition lies between the negated one and the group, each of the three a "name contains".
        QVERIFY(clickFromBottom(phrase(QStringLiteral("添加条件"))));
        QVERIFY2(choose(conditionKind("名称包含"), conditionKind("名称匹配正则"), 1), qPrintable(seen().dump()));
        QVERIFY2(choose(phrase(QStringLiteral("MATCHES")), phrase(QStringLiteral("DOES NOT MATCH"))),
                 qPrintable(seen().dump()));
        QVERIFY(typeIntoLowest(phrase(QStringLiteral("每行或逗号分隔一个正则，例如 ^IMG_.*")), QStringLiteral("[abc")));
        const QString badPattern =
            phrase(QStringLiteral("无法解析：%@。这些值不会命中文件。"), {QStringLiteral("[abc")});
        QVERIFY2(rowSays(badPattern), qPrintable(seen().dump()));
        screenshot(*m_mainWindow, QStringLiteral("rule-negated-bad-pattern"));

        runsNowhere(QStringLiteral("rule-dry-run-names-negated-pattern"));
    }

    // An emptied destination is marked on its row; the Dry Run names both rows and why.
    void noDestination()
    {
        QVERIFY(clickFromBottom(phrase(QStringLiteral("目标文件夹，例如 文档/PDF")), 0, QStringLiteral("text")));
        QVERIFY(XDisplay::key(QStringLiteral("ctrl+a")) && XDisplay::key(QStringLiteral("BackSpace")) &&
                XDisplay::key(QStringLiteral("Tab")));
        const QString noDestination = phrase(QStringLiteral("移动或复制动作需要明确目标文件夹。"));
        QVERIFY(rowSays(noDestination));
        screenshot(*m_mainWindow, QStringLiteral("rule-bad-values"));

        QVERIFY(clickFromBottom(phrase(QStringLiteral("Dry Run")), 0, QStringLiteral("push button")));
        QVERIFY2(waitFor(phrase(QStringLiteral("此规则中有无法使用的值"))), qPrintable(seen().dump()));
        QTest::qWait(800);
        screenshot(*m_mainWindow, QStringLiteral("rule-dry-run-names-rows"));
        QCOMPARE(planRows().size(), 0);
    }

    // The session ends as a logout ends it, and the views said nothing on the way.
    void quit()
    {
        const QString wrong = endSession();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

QTEST_GUILESS_MAIN(TestRuleEditor)
#include "tst_rule_editor.moc"
