/*
 * Replays scripts of editing events against the token editor and compares the chips, the draft,
 * the stored value and the number of writes. The test plays the part of the rule: it keeps the
 * value itself, stores what an edit returns and reports that value back to the editor, as a
 * binding would. Two smaller tests look at category names, which are stored in one language and
 * shown in another, and at the positions where a kind's text is split.
 */
#include "ui/editor/token_editor.h"
#include "ui/editor/token_input_controller.h"

#include <QtTest>

class TestTokenEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Events: "show", "type:<draft>" (the draft field's whole new text), "return", "end", "remove:<n>",
    // "kind:<raw value>", "outside:<value>". `writes` counts the values the editor handed to the rule.
    void events_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("tokens");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("writes");
        const QString extension = QStringLiteral("扩展名"), contains = QStringLiteral("名称包含"),
                      regex = QStringLiteral("名称匹配正则");
        // The repeated pdf vanishes from the chips alone. Loading must not rewrite a rule that the
        // user merely looked at, so the value keeps both entries.
        QTest::newRow("shown repeated entries: chips only, no write")
            << extension << "pdf, pdf, png" << QStringList{"show"} << QStringList{"pdf", "png"} << "" << "pdf, pdf, png" << 0;
        // The draft already counts as part of the value before it is committed: the chips pdf and
        // png plus the draft d are written as "pdf, png, d".
        QTest::newRow("first edit writes the canonical form")
            << extension << "pdf;png" << QStringList{"show", "type:d"} << QStringList{"pdf", "png"} << "d"
            << "pdf, png, d" << 1;
        // The single write comes from the typing. Return turns the draft into a chip, the value
        // stays "a|b", and so nothing is handed over a second time.
        QTest::newRow("a bar in a regex stays in the entry")
            << regex << "" << QStringList{"show", "type:a|b", "return"} << QStringList{"a|b"} << "" << "a|b" << 1;
        QTest::newRow("a bar separates otherwise")
            << contains << "" << QStringList{"show", "type:a|b"} << QStringList{"a"} << "b" << "a, b" << 1;
        QTest::newRow("paste keeps the last piece as draft")
            << contains << "" << QStringList{"show", "type:a\nb\nc"} << QStringList{"a", "b"} << "c" << "a, b, c" << 1;
        // Pressing return also tends to end the editing, so a commit arrives twice. The second one
        // finds an empty draft and must neither add a chip nor write.
        QTest::newRow("return then end of editing adds once")
            << extension << "" << QStringList{"show", "type:pdf", "return", "end"} << QStringList{"pdf"} << ""
            << "pdf" << 1;
        // Two writes: one for the draft as it is typed, and one when the commit takes the dots off
        // and the value becomes "zip".
        QTest::newRow("commit strips the extension's dots")
            << extension << "" << QStringList{"show", "type:.zip.", "end"} << QStringList{"zip"} << "" << "zip" << 2;
        QTest::newRow("kind change re-splits without writing")
            << regex << "^(a|b)$" << QStringList{"show", "kind:名称包含"} << QStringList{"^(a", "b)$"} << ""
            << "^(a|b)$" << 0;
        // The way back works because setRule() is given the stored value and splits that. Joining
        // the two chips of the step between would give "^(a, b)$", a different pattern.
        QTest::newRow("kind changed back keeps the regex whole")
            << regex << "^(a|b)$" << QStringList{"show", "kind:名称包含", "kind:名称匹配正则"} << QStringList{"^(a|b)$"}
            << "" << "^(a|b)$" << 0;
        // After the first removal one chip is left, so index 5 is out of range. It must change
        // nothing and return no value, which keeps the count at 1.
        QTest::newRow("remove a chip")
            << extension << "pdf, png" << QStringList{"show", "remove:0", "remove:5"} << QStringList{"png"} << ""
            << "png" << 1;
        // The one write is "pdf, pn" from the typing. The value set from outside is not the
        // editor's own and is not counted.
        QTest::newRow("an outside change reloads and drops the draft")
            << extension << "pdf" << QStringList{"show", "type:pn", "outside:x, y"} << QStringList{"x", "y"} << ""
            << "x, y" << 1;
        QTest::newRow("only a separator")
            << extension << "" << QStringList{"show", "type:,"} << QStringList{} << "" << "" << 0;
        QTest::newRow("spaces committed")
            << extension << "" << QStringList{"show", "type:   ", "return"} << QStringList{} << "" << "" << 0;
        QTest::newRow("case differs: two chips")
            << contains << "PDF, pdf" << QStringList{"show"} << QStringList{"PDF", "pdf"} << "" << "PDF, pdf" << 0;
        // Each of the three typed texts is a write, and return adds none. While the brace is still
        // open, as in "^[a-z]{3,", the comma has to stay in the draft, or the pattern would be cut
        // before its closing brace is typed.
        QTest::newRow("a comma inside braces, typed, stays in the pattern")
            << regex << ""
            << QStringList{"show", "type:^[a-z]{3", "type:^[a-z]{3,", "type:^[a-z]{3,5}\\.txt$", "return"}
            << QStringList{"^[a-z]{3,5}\\.txt$"} << ""
            << "^[a-z]{3,5}\\.txt$" << 3;
        // Three places split: the comma after "$", the wide semicolon after "y" and the line
        // break. The comma in braces, the escaped comma and the characters in square brackets
        // belong to their patterns, and q is left as the draft.
        QTest::newRow("a pasted list of patterns splits only between them")
            << regex << "" << QStringList{"show", "type:^[a-z]{3,5}$, x\\,y；[;,]+\nq"}
            << QStringList{"^[a-z]{3,5}$", "x\\,y", "[;,]+"} << "q"
            << "^[a-z]{3,5}$, x\\,y, [;,]+, q" << 1;
        QTest::newRow("a stored counted repetition is one chip")
            << regex << "^a{1,3}$, b" << QStringList{"show"} << QStringList{"^a{1,3}$", "b"} << ""
            << "^a{1,3}$, b" << 0;
        QTest::newRow("a comma inside braces separates other kinds")
            << contains << "" << QStringList{"show", "type:x{1,"} << QStringList{"x{1"} << ""
            << "x{1" << 1;
        QTest::newRow("exclusion by name splits at the bar")
            << "文件名" << "" << QStringList{"show", "type:a|b;"} << QStringList{"a", "b"} << "" << "a, b" << 1;
    }

    void events()
    {
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        QFETCH(QStringList, events);
        // Condition kinds are looked up first, so a raw name that both enums know is read as a
        // condition. A kind used in the table must be a raw value of one of the two.
        const auto ruleFor = [](const QString &raw) {
            if (const auto condition = zavik::caseFromRaw<RuleConditionKind>(raw))
                return TokenParseRule{*condition};
            return TokenParseRule{*zavik::caseFromRaw<ExclusionKind>(raw)};
        };
        TokenEditor editor(ruleFor(kind));
        QString value = stored;
        int writes = 0;
        // An empty optional means there is nothing to store, which differs from an empty string, a
        // write that clears the value. After a write the editor hears its own value back and must
        // answer false, because a reload at that point would drop the draft being typed.
        const auto apply = [&](std::optional<QString> written) {
            if (!written)
                return;
            ++writes;
            value = *written;
            QVERIFY2(!editor.boundValueChanged(value), "its own write reloaded the editor");
        };
        for (const QString &event : std::as_const(events)) {
            // Takes everything after the first colon, so a draft or a value may contain colons
            // itself.
            const QString argument = event.section(u':', 1);
            if (event == "show")
                editor.load(value);
            else if (event.startsWith("type:"))
                apply(editor.editDraft(argument));
            else if (event == "return" || event == "end")
                apply(editor.commitDraft());
            else if (event.startsWith("remove:"))
                apply(editor.removeToken(argument.toInt()));
            else if (event.startsWith("kind:"))
                editor.setRule(ruleFor(argument), value);
            else if (event.startsWith("outside:"))
                QVERIFY(editor.boundValueChanged(value = argument));
            else
                QFAIL(qPrintable(event));
        }
        QTEST(editor.tokens(), "tokens");
        QTEST(editor.draft(), "draft");
        QTEST(value, "value");
        QTEST(writes, "writes");
    }

    // A category condition stores the categories' stored names, which matching knows, and shows and takes
    // them by their names in the user's language; a name that is no category stays as typed.
    void categoriesReadInTheLanguage()
    {
        TokenEditor editor(TokenParseRule{RuleConditionKind::category, ZavikLanguage::english});
        editor.load(QStringLiteral("图片"));
        // The trailing comma commits both names. "videos" is matched to the stored 视频 although its
        // case differs from a title's; Bilder is the German name of a category and means nothing
        // while the language is English, so it stays as typed.
        QCOMPARE(editor.editDraft(QStringLiteral("videos, Bilder,")), QStringLiteral("图片, 视频, Bilder"));

        TokenInputController input;
        input.setLanguage(ZavikLanguage::german);
        input.setKind(QStringLiteral("文件类别"));
        input.setValue(QStringLiteral("图片, Pictures"));
        // Tokens keep what is stored and labels are worked out from them. "Pictures" is no
        // category's name here (the English one is Images), so it passes through unchanged in both
        // languages.
        QCOMPARE(input.tokens(), (QStringList{"图片", "Pictures"}));
        QCOMPARE(input.labels(), (QStringList{"Bilder", "Pictures"}));
        input.setLanguage(ZavikLanguage::english);
        QCOMPARE(input.labels(), (QStringList{"Images", "Pictures"}));
        // Under a kind that is not the category, 图片 is plain text and its label must not be
        // translated.
        input.setKind(QStringLiteral("名称包含"));
        QCOMPARE(input.labels(), (QStringList{"图片", "Pictures"}));
    }

    void separatorsFollowTheKind()
    {
        const TokenParseRule regex{RuleConditionKind::nameMatchesRegex}, name{RuleConditionKind::nameContains};
        // separators() returns the positions of the separating characters, so a text made of one
        // separator gives the list {0}.
        const QList<qsizetype> first{0}, none;
        for (const QChar c : QStringLiteral(",，;；\n\r")) {
            QCOMPARE(regex.separators(QString(c)), first);
            QCOMPARE(name.separators(QString(c)), first);
        }
        QCOMPARE(regex.separators(u"|"), none);
        QCOMPARE(name.separators(u"|"), first);
        QCOMPARE(name.separators(u" "), none);
        // A line break ends a pattern even inside a bracket that was never closed.
        QCOMPARE(regex.separators(u"[a,\nb{,\nc"), (QList<qsizetype>{3, 7}));
        QCOMPARE(regex.identity(), QStringLiteral("名称匹配正则"));
    }
};

QTEST_GUILESS_MAIN(TestTokenEditor)
#include "tst_token_editor.moc"
