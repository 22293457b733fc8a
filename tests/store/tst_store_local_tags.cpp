/*
 * Runs a ZavikStore through its local tag work: resolving a rule's value to a tag, applying tag
 * plans, and moving or dropping assignments after file operations. The helpers build tags,
 * assignments and plans from plain paths, and described() flattens the outcome to strings so that
 * order, path and tag name are compared at once. init() builds a new fixture before every data
 * row, so rows cannot affect one another. The tests rely on the order in which init() seeds the
 * tags.
 */
#include "store/support_store_fixture.h"

#include "model/zavik_localizer.h"

#include <QtTest>

namespace {

// The path goes in unnormalised: "/w/./a.txt" keeps its dot segment, which lets the tests check
// that the store treats it as "/w/a.txt".
QUrl file(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

FileTagAssignment assignment(const QString &path, const QUuid &tag)
{
    FileTagAssignment assignment;
    assignment.fileURL = file(path);
    assignment.tagID = tag;
    return assignment;
}

// Violet differs from the teal expected of tags the store creates itself, so the colour tells
// seeded and created tags apart.
ZavikTag tag(const QString &name)
{
    ZavikTag tag;
    tag.name = name;
    tag.color = ZavikTagColor::violet;
    return tag;
}

// "path:tag name" per assignment, in list order.
QStringList described(const ZavikStore &store)
{
    // An assignment whose tag is not in the store would show as "path:" with no name, and so fail
    // the comparison.
    QHash<QUuid, QString> names;
    for (const ZavikTag &tag : store.tags())
        names.insert(tag.id, tag.name);
    QStringList lines;
    for (const FileTagAssignment &assignment : store.fileTagAssignments())
        lines.append(assignment.fileURL.path() + QLatin1Char(':') + names.value(assignment.tagID));
    return lines;
}

// Without a ruleName the plan carries no rule at all, which is how the last plan in
// applyingTagPlans() gets its default tag name.
OrganizationPlan tagPlan(const QString &path, std::optional<QString> value, std::optional<QString> ruleName)
{
    OrganizationPlan plan;
    plan.file.url = file(path);
    plan.file.name = QFileInfo(path).fileName();
    plan.file.byteSize = 7;
    // Tagging leaves the file where it is, so source and destination are the same URL.
    plan.sourceURL = plan.destinationURL = plan.file.url;
    plan.actionKind = RuleActionKind::assignLocalTag;
    plan.actionValue = std::move(value);
    if (ruleName) {
        OrganizationRule rule;
        rule.name = *ruleName;
        rule.actionValue = QString();
        plan.rule = rule;
    }
    return plan;
}

} // namespace

class TestStoreLocalTags : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<StoreFixture>();
        // Index 0 and 1 differ only in case, and index 2 has surrounding spaces. Tests pick tags
        // by these positions, so new seeds belong at the end, and the counts 3 and 4 in
        // tagForRuleValue() would change with them.
        m_fixture->store->setTags({tag(QStringLiteral("Work")), tag(QStringLiteral("work")), tag(QStringLiteral(" Home "))});
    }

    void tagForRuleValue_data()
    {
        QTest::addColumn<QString>("value"); // "-": none
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("created");
        // The value is trimmed to "WORK" and matched without regard to case; "Work" comes before
        // "work" in the list and wins.
        QTest::newRow("first of either case") << " WORK\n" << "F" << "Work" << false;
        // Only the requested value is trimmed: "Home" does not equal the stored " Home ", so a
        // fourth tag appears.
        QTest::newRow("stored name is not trimmed") << "Home" << "F" << "Home" << true;
        QTest::newRow("blank takes the fallback as given") << "  " << " Fallback " << " Fallback " << true;
        QTest::newRow("none takes the fallback") << "-" << "work" << "Work" << false;
    }

    void tagForRuleValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        QFETCH(bool, created);
        ZavikStore &store = *m_fixture->store;
        // The column holds a plain QString, so "-" stands in for an absent value and becomes
        // nullopt here.
        const ZavikTag found = store.tagForRuleValue(value == QLatin1String("-") ? std::nullopt : std::optional(value),
                                                     fallback);
        QCOMPARE(found.name, expected);
        QCOMPARE(store.tags().size(), created ? 4 : 3);
        if (created) {
            // A created tag is appended to the store's list and returned exactly as stored.
            QCOMPARE(store.tags().last(), found);
            QCOMPARE(found.color, ZavikTagColor::teal);
        }
    }

    void applyingTagPlans()
    {
        ZavikStore &store = *m_fixture->store;
        // The summary and the "Rule Tag" default are compared as English text, so the language is
        // fixed first.
        store.setAppLanguage(ZavikLanguage::english);
        store.setFileTagAssignments({assignment(QStringLiteral("/w/a.txt"), store.tags()[0].id)});
        const QUuid snapshot = QUuid::createUuid();
        const QUuid batch = QUuid::createUuid();
        // Three ways to a name: "work" resolves to the existing "Work", a blank value falls back
        // to the rule's name "Rule", and no value with no rule gives "Rule Tag".
        const QList<OperationLog> logs = store.applyTagPlans(
            {tagPlan(QStringLiteral("/w/./a.txt"), QStringLiteral("work"), QStringLiteral("Rule")),
             tagPlan(QStringLiteral("/w/b.txt"), QStringLiteral(" "), QStringLiteral("Rule")),
             tagPlan(QStringLiteral("/w/b.txt"), std::nullopt, std::nullopt)},
            snapshot, batch);
        // The first file already had Work: still a log, no second assignment.
        QCOMPARE(described(store), (QStringList{"/w/a.txt:Work", "/w/b.txt:Rule", "/w/b.txt:Rule Tag"}));
        QCOMPARE(logs.size(), 3);
        // The log holds the name of the tag that was found, not the plan's spelling "work".
        QCOMPARE(logs[0].actionValue, std::optional<QString>(QStringLiteral("Work")));
        QCOMPARE(logs[0].summary, QStringLiteral("a.txt added tag “Work”"));
        QCOMPARE(logs[0].snapshotID, std::optional(snapshot));
        QCOMPARE(logs[0].executionBatchID, std::optional(batch));
        QCOMPARE(logs[0].byteSize, std::optional<qint64>(7));
        QVERIFY(logs[0].canUndo && !logs[0].canRedo);
        QCOMPARE(logs[0].outcome, OperationLogOutcome::completed);
        QVERIFY(!logs[2].ruleID && !logs[2].ruleName);
    }

    void migrating_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("expected");
        // Order matters here: a.txt holds entries 0 and 2, so a move has to take two that are not
        // adjacent.
        const QStringList before{"/w/a.txt:Work", "/w/c.txt:Work", "/w/a.txt:Home", "/w/d.txt:Home"};
        QTest::newRow("same place") << "/w/a.txt" << "/w/x/../a.txt" << before;
        QTest::newRow("nothing there") << "/w/z.txt" << "/w/a.txt" << before;
        QTest::newRow("moved to the end, others keep their order")
            << "/w/./a.txt" << "/w/b.txt"
            << QStringList{"/w/c.txt:Work", "/w/d.txt:Home", "/w/b.txt:Work", "/w/b.txt:Home"};
        // d.txt already has Home, so a.txt's Home disappears while its Work is appended: four
        // entries become three.
        QTest::newRow("a tag the destination has is dropped")
            << "/w/a.txt" << "/w/d.txt" << QStringList{"/w/c.txt:Work", "/w/d.txt:Home", "/w/d.txt:Work"};
    }

    void migrating()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, expected);
        ZavikStore &store = *m_fixture->store;
        const QUuid work = store.tags()[0].id;
        const QUuid home = store.tags()[2].id;
        ZavikTag workTag = tag(QStringLiteral("Work"));
        workTag.id = work;
        ZavikTag homeTag = tag(QStringLiteral("Home"));
        homeTag.id = home;
        // Replaces the three seeds by two under the same ids, so that described() prints "Home"
        // without the seed's spaces.
        store.setTags({workTag, homeTag});
        store.setFileTagAssignments({assignment(QStringLiteral("/w/a.txt"), work),
                                     assignment(QStringLiteral("/w/c.txt"), work),
                                     assignment(QStringLiteral("/w/a.txt"), home),
                                     assignment(QStringLiteral("/w/d.txt"), home)});
        const QUuid firstID = store.fileTagAssignments()[0].id;
        store.migrateLocalTagAssignments(file(from), file(to));
        QCOMPARE(described(store), expected);
        // Holds for the "/w/b.txt" row alone: the moved assignment keeps its id while going from
        // index 0 to index 2.
        if (expected.last() == QLatin1String("/w/b.txt:Home")) QCOMPARE(store.fileTagAssignments()[2].id, firstID);
    }

    void reconcilingAfterOperations_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("expected");
        using K = RuleActionKind;
        QTest::newRow("move") << int(K::moveToFolder) << QStringList{"/w/b.txt:Work"};
        QTest::newRow("Trash") << int(K::moveToTrash) << QStringList{"/w/b.txt:Work"};
        QTest::newRow("rename") << int(K::renameWithTemplate) << QStringList{"/w/b.txt:Work"};
        // The log still names a destination, yet deletion drops the assignment instead of moving
        // it.
        QTest::newRow("deletion") << int(K::deletePermanently) << QStringList{};
        // The original stays in place with its tag, and the copy gets none.
        QTest::newRow("copy") << int(K::copyToFolder) << QStringList{"/w/a.txt:Work"};
        QTest::newRow("script") << int(K::runShellScript) << QStringList{"/w/a.txt:Work"};
    }

    void reconcilingAfterOperations()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, expected);
        ZavikStore &store = *m_fixture->store;
        store.setFileTagAssignments({assignment(QStringLiteral("/w/a.txt"), store.tags()[0].id)});
        OperationLog log;
        log.actionKind = RuleActionKind(kind);
        // Cleans to "/w/a.txt", so matching has to work on normalised paths.
        log.sourceURL = file(QStringLiteral("/w/sub/../a.txt"));
        log.destinationURL = file(QStringLiteral("/w/b.txt"));
        store.reconcileLocalTagAssignments({log});
        QCOMPARE(described(store), expected);
    }

private:
    std::unique_ptr<StoreFixture> m_fixture;
};

QTEST_GUILESS_MAIN(TestStoreLocalTags)
#include "tst_store_local_tags.moc"
