/*
 * Checks the values that describe a run of a rule: the status of its items, the count of skipped
 * ones, the stage's raw value, the action name, and the title of the toast shown after a run, an
 * undo or a redo. Statuses carry a case and a text, and both take part in equality, hashing and
 * the comparison of whole sessions. The toast tests set counts, origin and kind on a state and
 * compare its title per language. The raw stage value and the action name are Chinese texts,
 * checked literally.
 */
#include "model/rule_execution_session.h"

#include <QTest>

using namespace zavik;

namespace {

// Makes a row that differs from others in its status and in a fresh plan id. Two calls therefore
// never give equal items, even for the same status.
RuleExecutionItem item(const RuleExecutionItemStatus &status)
{
    RuleExecutionItem row;
    row.planID = QUuid::createUuid();
    row.fileName = QStringLiteral("a.pdf");
    row.status = status;
    return row;
}

} // namespace

class TestRuleExecutionSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The statuses go in as a list, so a row describes a whole session and the test only has to
    // wrap each one in an item.
    void skippedCount_data()
    {
        QTest::addColumn<QList<RuleExecutionItemStatus>>("statuses");
        QTest::addColumn<int>("skipped");

        using S = RuleExecutionItemStatus;
        QTest::newRow("none yet") << QList<S>{S::pending(), S::running(), S::pending()} << 0;
        // Skipped is decided by the case, not by its text: an empty text and two different ones
        // all count, which makes 3 of the 5 items.
        QTest::newRow("skipped with different texts")
            << QList<S>{S::skipped(QStringLiteral("已中断，未开始执行")), S::succeeded(QString()),
                        S::skipped(QString()), S::failed(QStringLiteral("x")), S::skipped(QStringLiteral("已存在"))}
            << 3;
    }

    void skippedCount()
    {
        QFETCH(QList<RuleExecutionItemStatus>, statuses);
        QFETCH(int, skipped);
        RuleExecutionSession session;
        for (const auto &status : statuses)
            session.items.append(item(status));
        QCOMPARE(session.skippedCount(), skipped);
    }

    // Pairs of statuses that differ in case, in text or not at all, so that leaving either part
    // out of the comparison fails a row.
    void statusEquality_data()
    {
        QTest::addColumn<RuleExecutionItemStatus>("a");
        QTest::addColumn<RuleExecutionItemStatus>("b");
        QTest::addColumn<bool>("equal");

        using S = RuleExecutionItemStatus;
        QTest::newRow("pending, running") << S::pending() << S::running() << false;
        // An empty text does not make a status pending; the case still sets them apart.
        QTest::newRow("skipped empty, pending") << S::skipped(QString()) << S::pending() << false;
        QTest::newRow("same text") << S::failed(QStringLiteral("磁盘已满")) << S::failed(QStringLiteral("磁盘已满"))
                                   << true;
        QTest::newRow("other text") << S::succeeded(QStringLiteral("a")) << S::succeeded(QStringLiteral("b")) << false;
        // The text "a" is the same on both sides, so only the case can make these unequal.
        QTest::newRow("same text, other case")
            << S::succeeded(QStringLiteral("a")) << S::skipped(QStringLiteral("a")) << false;
        // A default-made status equals pending, so an item whose status was never set reads as not
        // yet started.
        QTest::newRow("default is pending") << S() << S::pending() << true;
    }

    void statusEquality()
    {
        QFETCH(RuleExecutionItemStatus, a);
        QFETCH(RuleExecutionItemStatus, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Equal values must hash alike under the same seed, or lookups in a QHash or QSet would
        // miss them. Unequal values may collide, so nothing is asked of them.
        if (equal) QCOMPARE(qHash(a, 3), qHash(b, 3));
    }

    void sessionsDifferingInOneStatusText()
    {
        RuleExecutionSession a;
        a.items = {item(RuleExecutionItemStatus::succeeded(QStringLiteral("已移动")))};
        // A copy keeps the plan id. A second call to item() would draw a new one and make the
        // sessions differ before the text is changed.
        RuleExecutionSession b = a;
        QCOMPARE(a, b);
        // Only the text changes, from one succeeded status to another, and that alone must make
        // the sessions unequal.
        b.items[0].status = RuleExecutionItemStatus::succeeded(QStringLiteral("已复制"));
        QVERIFY(a != b);
    }

    void stageFromRawValue()
    {
        // The raw value is the Chinese text, not the enumerator's name, which the next line shows
        // is refused. Translating the raw value would therefore change what can be read back.
        QCOMPARE(caseFromRaw<RuleExecutionStage>(QStringLiteral("完成")), RuleExecutionStage::completed);
        QVERIFY(!caseFromRaw<RuleExecutionStage>(QStringLiteral("completed")));
    }

    void actionName_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("name");
        // Without further steps the name is the action alone, with no "+ 0" after it.
        QTest::newRow("single action") << 0 << QStringLiteral("移动到文件夹");
        // The number counts the steps after the rule's own action, not all of them: two added
        // steps give "+ 2".
        QTest::newRow("two further steps") << 2 << QStringLiteral("移动到文件夹 + 2");
    }

    void actionName()
    {
        QFETCH(int, steps);
        QFETCH(QString, name);
        OrganizationRule rule;
        // The steps all have the same kind, as only their number matters here; the name comes from
        // the action of the default rule.
        for (int i = 0; i < steps; ++i)
            rule.actionSteps.append(RuleActionStep{QUuid::createUuid(), RuleActionKind::assignLocalTag, {}});
        QCOMPARE(RuleExecutionSession::actionNameFor(rule), name);
    }

    // Each row gives the counts, origin, kind and language of a toast and the exact title. The
    // titles are whole sentences because word order, plural form and noun change with the
    // language.
    void toastTitle_data()
    {
        QTest::addColumn<qint64>("files");
        QTest::addColumn<qint64>("folders"); // of them
        QTest::addColumn<bool>("background");
        QTest::addColumn<int>("kind");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("title");
        // The kind travels through the table as an int and is cast back to the enum in the test.
        const int run = int(UndoToastKind::run);
        const int undone = int(UndoToastKind::undone);
        const int redone = int(UndoToastKind::redone);
        // Table data must have exactly the column's type. A bare 0 is an int and would not fit a
        // qint64 column, hence this constant and the casts in the rows.
        const qint64 none = 0;
        QTest::newRow("manual zh") << qint64(3) << none << false << run << ZavikLanguage::simplifiedChinese
                                   << QStringLiteral("已整理 3 个文件");
        // For a run, the background origin adds words of its own to the title; the row above has
        // the same sentence without them.
        QTest::newRow("background zh") << qint64(12) << none << true << run << ZavikLanguage::simplifiedChinese
                                       << QStringLiteral("后台已整理 12 个文件");
        // English takes the plural for zero, and the title is still a full sentence when nothing
        // was organized.
        QTest::newRow("manual en") << qint64(0) << none << false << run << ZavikLanguage::english
                                   << QStringLiteral("Organized 0 files");
        QTest::newRow("background de") << qint64(12) << none << true << run << ZavikLanguage::german
                                       << QStringLiteral("Im Hintergrund 12 Dateien aufgeräumt");
        // Exactly one file needs the singular noun; the next row has the same sentence with 7 and
        // the plural.
        QTest::newRow("undone en, one") << qint64(1) << none << false << undone << ZavikLanguage::english
                                        << QStringLiteral("Undid 1 file");
        QTest::newRow("undone en") << qint64(7) << none << false << undone << ZavikLanguage::english
                                   << QStringLiteral("Undid 7 files");
        QTest::newRow("redone en") << qint64(7) << none << false << redone << ZavikLanguage::english
                                   << QStringLiteral("Redid 7 files");
        // An undo of a background run is the user's own act: no "in the background". What was done, not a
        // button's words.
        QTest::newRow("undone background de")
            << qint64(1) << none << true << undone << ZavikLanguage::german << QStringLiteral("1 Datei zurückgeholt");
        QTest::newRow("undone de") << qint64(4) << none << false << undone << ZavikLanguage::german
                                   << QStringLiteral("4 Dateien zurückgeholt");
        // A redo has its own wording: German says "erneut aufgeräumt" here and "zurückgeholt" for
        // an undo.
        QTest::newRow("redone de") << qint64(5) << none << false << redone << ZavikLanguage::german
                                   << QStringLiteral("5 Dateien erneut aufgeräumt");
        QTest::newRow("redone ja") << qint64(7) << none << false << redone << ZavikLanguage::japanese
                                   << QStringLiteral("7 件のファイルをやり直しました");
        // A clean-up's folders are named as folders; with files among them, as items.
        QTest::newRow("one folder undone en")
            << qint64(1) << qint64(1) << false << undone << ZavikLanguage::english << QStringLiteral("Undid 1 folder");
        // The folder count is part of the file count, not added to it: 3 and 3 mean three folders
        // and no files, so the title says 3 and not 6.
        QTest::newRow("folders undone en")
            << qint64(3) << qint64(3) << false << undone << ZavikLanguage::english << QStringLiteral("Undid 3 folders");
        // One folder among three leaves two files, so neither noun fits and the title says
        // "items", with the total of 3.
        QTest::newRow("items undone en") << qint64(3) << qint64(1) << false << undone << ZavikLanguage::english
                                         << QStringLiteral("Undid 3 items");
        QTest::newRow("items redone en") << qint64(3) << qint64(2) << false << redone << ZavikLanguage::english
                                         << QStringLiteral("Redid 3 items");
        QTest::newRow("folders undone zh") << qint64(2) << qint64(2) << false << undone
                                           << ZavikLanguage::simplifiedChinese << QStringLiteral("已撤销 2 个文件夹");
        // "Ordner" is the same in singular and plural, so this row shows the noun and the count
        // but not the choice of form.
        QTest::newRow("folders undone de") << qint64(3) << qint64(3) << false << undone << ZavikLanguage::german
                                           << QStringLiteral("3 Ordner zurückgeholt");
        QTest::newRow("items undone de") << qint64(3) << qint64(1) << false << undone << ZavikLanguage::german
                                         << QStringLiteral("3 Objekte zurückgeholt");
        QTest::newRow("folders redone de") << qint64(2) << qint64(2) << false << redone << ZavikLanguage::german
                                           << QStringLiteral("2 Ordner erneut aufgeräumt");
        // French puts the count at the end, after the act, so the title cannot be built from a
        // fixed count, noun and verb order.
        QTest::newRow("items undone fr") << qint64(3) << qint64(1) << false << undone << ZavikLanguage::french
                                         << QStringLiteral("Rangement annulé pour 3 éléments");
        QTest::newRow("folders redone fr") << qint64(2) << qint64(2) << false << redone << ZavikLanguage::french
                                           << QStringLiteral("Rangement rétabli pour 2 dossiers");
        QTest::newRow("items undone it") << qint64(3) << qint64(1) << false << undone << ZavikLanguage::italian
                                         << QStringLiteral("Annullata l’organizzazione di 3 elementi");
        // Spanish also needs the singular here: "1 carpeta", not "1 carpetas".
        QTest::newRow("one folder undone es") << qint64(1) << qint64(1) << false << undone << ZavikLanguage::spanish
                                              << QStringLiteral("Se ha deshecho la organización de 1 carpeta");
        QTest::newRow("items undone ja") << qint64(3) << qint64(1) << false << undone << ZavikLanguage::japanese
                                         << QStringLiteral("3 件の項目を元に戻しました");
        // Korean puts the noun before the number, "폴더 2개", where the Japanese row above starts
        // with the number.
        QTest::newRow("folders undone ko") << qint64(2) << qint64(2) << false << undone << ZavikLanguage::korean
                                           << QStringLiteral("폴더 2개를 실행 취소함");
    }

    // Fills in only the fields the rows vary; the rest of the toast state keeps its defaults.
    void toastTitle()
    {
        QFETCH(qint64, files);
        QFETCH(qint64, folders);
        QFETCH(bool, background);
        QFETCH(int, kind);
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, title);
        ZavikUndoToastState toast;
        toast.fileCount = files;
        // Must not exceed fileCount, because these folders are counted there as well.
        toast.folderCount = folders;
        // The origin is set for undone toasts too, so the German background undo row shows that
        // the title leaves it out on purpose.
        toast.executionOrigin = background ? OperationExecutionOrigin::background : OperationExecutionOrigin::manual;
        toast.kind = UndoToastKind(kind);
        // The language is passed in, so the result does not depend on the locale of the machine
        // running the test.
        QCOMPARE(toast.title(language), title);
    }
};

QTEST_GUILESS_MAIN(TestRuleExecutionSession)
#include "tst_rule_execution_session.moc"
