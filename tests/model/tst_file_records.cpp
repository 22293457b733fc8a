/*
 * Checks how stored records are read from JSON, written back, compared and sorted. Reading tests
 * start from a complete JSON object, take away or replace single keys, and expect either a record
 * that survives a round trip or a failed read. The sorting tests build small groups with the
 * helpers below and compare the resulting order. Fixtures are built anew for each row, so rows and
 * tests share no changing state.
 */
#include "model/duplicate_file_group.h"
#include "model/file_record.h"
#include "model/monitor_event.h"
#include "model/monitored_folder.h"
#include "model/project_cache_record.h"
#include "model/zavik_tag.h"
#include "model/zavik_localizer.h"

#include <QTest>
#include <QTimeZone>

using namespace zavik;

namespace {

// The same instant as the "modifiedAt" text in storedFile(), 05:06:07 UTC on 4 March 2026.
// fileRecordReading() compares the two, so they have to change together.
const QDateTime modified(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);

// Returns a complete stored record with its optional keys filled in. Tests alter their own copy,
// so a row has to name just the keys in which it differs. The category is held as its raw text,
// which has to read as FileCategory::documents.
QJsonObject storedFile()
{
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("6B1A2C3D-0000-4000-8000-00000000000A")},
        {QStringLiteral("url"), QStringLiteral("file:///home/u/Downloads/Report.PDF")},
        {QStringLiteral("name"), QStringLiteral("Report.PDF")},
        {QStringLiteral("fileExtension"), QStringLiteral("pdf")},
        {QStringLiteral("category"), QStringLiteral("文档")},
        {QStringLiteral("byteSize"), 2048},
        {QStringLiteral("modifiedAt"), QStringLiteral("2026-03-04T05:06:07Z")},
        {QStringLiteral("createdAt"), QStringLiteral("2026-03-01T00:00:00Z")},
        {QStringLiteral("folderURL"), QStringLiteral("file:///home/u/Downloads")},
        {QStringLiteral("sourceApplication"), QStringLiteral("Browser")},
        {QStringLiteral("finderTags"), QJsonArray{QStringLiteral("Red"), QStringLiteral("Work")}},
        {QStringLiteral("projectContext"),
         QJsonObject{{QStringLiteral("isInProject"), true},
                     {QStringLiteral("projectRootPath"), QStringLiteral("/home/u/code/app")},
                     {QStringLiteral("isBuildArtifact"), false},
                     {QStringLiteral("isGitTracked"), true}}},
    };
}

// Builds a record in /tmp and leaves the remaining members, such as the identifier and the
// modification date, at their defaults. distantPastSurvivesStorage() depends on that default date,
// so setting modifiedAt here would break it.
FileRecord file(qint64 byteSize, const QString &name = QStringLiteral("a.txt"))
{
    FileRecord record;
    record.url = QUrl::fromLocalFile(QStringLiteral("/tmp/") + name);
    record.name = name;
    record.folderURL = QUrl::fromLocalFile(QStringLiteral("/tmp"));
    record.byteSize = byteSize;
    return record;
}

// Makes a group of count files that all have the group's own byteSize. A count of 0 skips the loop
// and gives a group with a size but no files, which duplicateGroupOrder() uses as an edge case.
DuplicateFileGroup duplicates(const QString &hash, int count, qint64 byteSize)
{
    DuplicateFileGroup group{hash, {}, byteSize};
    for (int i = 0; i < count; ++i)
        group.files.append(file(byteSize));
    return group;
}

// Reduces the groups to their ids in list order, so that one comparison of string lists checks a
// whole sort result. The expected lists hold the hashes given to duplicates(), so id() has to
// return the hash.
QStringList hashes(const QList<DuplicateFileGroup> &groups)
{
    QStringList list;
    for (const auto &group : groups)
        list.append(group.id());
    return list;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data supplies the rows for
// the slot of the same name without that ending, so the two have to be renamed together.
class TestFileRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row describes one edit of storedFile(): keys to remove, then keys to insert or
    // overwrite. The last column names the key the error has to point at.
    void fileRecordReading_data()
    {
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QJsonObject>("replaced");
        QTest::addColumn<QString>("failingKey"); // empty: the record reads

        // A key holding null is a different input from a missing key, so rows insert this value
        // where the key has to stay present.
        const QJsonValue null(QJsonValue::Null);
        QTest::newRow("complete") << QStringList() << QJsonObject() << QString();
        QTest::newRow("unknown key ignored")
            << QStringList() << QJsonObject{{QStringLiteral("colour"), 1}} << QString();
        // Identifier text is read without regard to letter case: this row has to give the same
        // QUuid as the upper-case text in storedFile().
        QTest::newRow("lower-case id") << QStringList()
                                       << QJsonObject{{QStringLiteral("id"),
                                                       QStringLiteral("6b1a2c3d-0000-4000-8000-00000000000a")}}
                                       << QString();
        // A missing or null id is replaced by a new one, as the next test shows, but text that is
        // no identifier is an error and gets no replacement.
        QTest::newRow("malformed id") << QStringList() << QJsonObject{{QStringLiteral("id"), QStringLiteral("nope")}}
                                      << QStringLiteral("id");
        // Categories are stored by raw text, here "文档". The name of the enum case, "documents", is
        // not accepted in its place.
        QTest::newRow("category case name")
            << QStringList() << QJsonObject{{QStringLiteral("category"), QStringLiteral("documents")}}
            << QStringLiteral("category");
        QTest::newRow("url missing") << QStringList{QStringLiteral("url")} << QJsonObject() << QStringLiteral("url");
        QTest::newRow("name null") << QStringList() << QJsonObject{{QStringLiteral("name"), null}}
                                   << QStringLiteral("name");
        QTest::newRow("modifiedAt missing")
            << QStringList{QStringLiteral("modifiedAt")} << QJsonObject() << QStringLiteral("modifiedAt");
        QTest::newRow("folderURL missing")
            << QStringList{QStringLiteral("folderURL")} << QJsonObject() << QStringLiteral("folderURL");
        // Text is not converted to a number, even when it holds digits: "1" fails where 1 would be
        // a number.
        QTest::newRow("byteSize as text")
            << QStringList() << QJsonObject{{QStringLiteral("byteSize"), QStringLiteral("1")}}
            << QStringLiteral("byteSize");
        // One element of the wrong type fails the whole list; the 2 is neither dropped nor turned
        // into text.
        QTest::newRow("tag list with a number")
            << QStringList() << QJsonObject{{QStringLiteral("finderTags"), QJsonArray{QStringLiteral("a"), 2}}}
            << QStringLiteral("finderTags");
        // The context may be absent, but one that is present needs its required keys. The error is
        // expected under the outer key "projectContext", since the test compares the first step of
        // the path.
        QTest::newRow("context without isBuildArtifact")
            << QStringList()
            << QJsonObject{{QStringLiteral("projectContext"), QJsonObject{{QStringLiteral("isInProject"), false}}}}
            << QStringLiteral("projectContext");
        // Null counts as no context at all and reads without error, in contrast to the incomplete
        // object in the row above.
        QTest::newRow("context null") << QStringList() << QJsonObject{{QStringLiteral("projectContext"), null}}
                                      << QString();
    }

    // Applies the row's edits to a fresh stored record and reads it. A failing row has to report
    // the right key; a good row has to give the expected values and come back equal after writing
    // and reading.
    void fileRecordReading()
    {
        QFETCH(QStringList, removed);
        QFETCH(QJsonObject, replaced);
        QFETCH(QString, failingKey);

        QJsonObject stored = storedFile();
        for (const QString &key : removed)
            stored.remove(key);
        // insert() overwrites a key that is already there and adds one that is not, so the same
        // column serves both for wrong values and for the unknown key "colour".
        for (auto it = replaced.constBegin(); it != replaced.constEnd(); ++it)
            stored.insert(it.key(), it.value());

        const auto record = FileRecord::fromJson(stored);
        // Failing rows end inside this block, because the checks after it dereference the record,
        // which holds no value here. Comparing the first step of the path makes sure the read
        // failed for the reason the row is about.
        if (!failingKey.isEmpty()) {
            QVERIFY(!record);
            QCOMPARE(record.error().codingPath.value(0), failingKey);
            return;
        }
        // The conditional keeps error() from being called on a record that was read successfully,
        // even if the macro evaluates its message when the check passes.
        QVERIFY2(record, qPrintable(record ? QString() : record.error().description()));
        QCOMPARE(record->id, QUuid(QStringLiteral("6B1A2C3D-0000-4000-8000-00000000000A")));
        QCOMPARE(record->category, FileCategory::documents);
        QCOMPARE(record->modifiedAt, modified);
        QCOMPARE(FileRecord::fromJson(record->toJson()), record); // written and read back: equal
    }

    // Missing keys and null values have to lead to the same result, so both forms run through the
    // same checks.
    void fileRecordFillsGapsAndOmitsAbsentOptionals_data()
    {
        QTest::addColumn<bool>("idAsNull");
        QTest::newRow("keys absent") << false;
        QTest::newRow("keys null") << true;
    }

    // Reads a record without its five replaceable keys and checks what stands in for them, then
    // writes it and checks which keys appear. Absent dates and source applications are left out of
    // the output, while the empty tag list and the default context are written.
    void fileRecordFillsGapsAndOmitsAbsentOptionals()
    {
        QFETCH(bool, idAsNull);
        QJsonObject stored = storedFile();
        // These are the keys a file record can do without. The others in storedFile() stay in
        // place, so a failed read can come only from one of these five.
        for (const char *key : {"id", "finderTags", "projectContext", "createdAt", "sourceApplication"}) {
            if (idAsNull)
                stored.insert(QLatin1String(key), QJsonValue::Null);
            else
                stored.remove(QLatin1String(key));
        }

        // The same input is read twice because a single reading could not tell a newly made
        // identifier from a fixed fallback value.
        const auto first = FileRecord::fromJson(stored);
        const auto second = FileRecord::fromJson(stored);
        QVERIFY(first && second);
        QVERIFY(!first->id.isNull());
        QVERIFY(first->id != second->id); // a fresh identifier at every reading
        QVERIFY(first->finderTags.isEmpty());
        QCOMPARE(first->projectContext, ProjectContext{});
        QVERIFY(!first->createdAt && !first->sourceApplication);

        const QJsonObject written = first->toJson();
        QCOMPARE(written.value(QStringLiteral("id")).toString(), uuidText(first->id));
        QVERIFY(!written.contains(QStringLiteral("createdAt")));
        QVERIFY(!written.contains(QStringLiteral("sourceApplication")));
        QCOMPARE(written.value(QStringLiteral("finderTags")), QJsonValue(QJsonArray()));
        // The whole object is compared, so this also proves that the context's own optional keys,
        // projectRootPath and isGitTracked, are left out when they have no value.
        QCOMPARE(written.value(QStringLiteral("projectContext")),
                 QJsonValue(
                     QJsonObject{{QStringLiteral("isInProject"), false}, {QStringLiteral("isBuildArtifact"), false}}));
    }

    // Names that differ only in Unicode form count as equal: "e" followed by U+0301 matches the
    // single character U+00E9. Equal records must also hash alike, or a QSet or QHash could hold
    // the same record twice. The URL stays identical because b is a copy of a.
    void fileRecordEquality()
    {
        FileRecord a = file(10, QStringLiteral("Cafe\u0301.txt")); // decomposed accent
        FileRecord b = a;
        b.name = QStringLiteral("Caf\u00e9.txt");
        QCOMPARE(a, b);
        QCOMPARE(qHash(a, 0), qHash(b, 0));

        // Only the identifier changes between the two comparisons, so it must be the cause of the
        // inequality.
        b.id = QUuid::createUuid(); // same file, built again
        QVERIFY(a != b);
    }

    // Covers the default modification date, which file() leaves untouched. Midnight UTC on 1
    // January of year 1 is -62135596800 seconds; two days, or 172800 seconds, earlier gives
    // -62135769600, hence 30 December of year 0000. QDate has no year 0, so writing and reading
    // have to agree on this text for the date to come back unchanged.
    void distantPastSurvivesStorage()
    {
        FileRecord undated = file(1);
        QCOMPARE(undated.modifiedAt.toSecsSinceEpoch(), -62135769600LL);
        const QJsonObject written = undated.toJson();
        QCOMPARE(written.value(QStringLiteral("modifiedAt")).toString(), QStringLiteral("0000-12-30T00:00:00Z"));
        QCOMPARE(FileRecord::fromJson(written), undated);
    }

    // Collects rows for four record types in one table. The text in the first column selects the
    // reader in strictRecords(), and the last column says whether the read has to succeed.
    void strictRecords_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<bool>("reads");

        const QString id = QStringLiteral("0F3C8A42-1B7E-4C55-9A21-77D0E6B1C2A9");
        const QString url = QStringLiteral("file:///home/u/Desktop");
        // Unlike a file record, a folder must have its id: nothing is made up for a missing one.
        // The scan date may be absent, which stands for a folder that was never scanned, but the
        // file count may not.
        const QJsonObject folder{{QStringLiteral("id"), id},
                                 {QStringLiteral("url"), url},
                                 {QStringLiteral("isEnabled"), true},
                                 {QStringLiteral("fileCount"), 3},
                                 {QStringLiteral("totalBytes"), 9000},
                                 {QStringLiteral("lastScannedAt"), QStringLiteral("2026-01-31T12:00:00Z")}};
        // Each variant is a copy with one key changed, so an unexpected result points straight to
        // that key.
        QJsonObject folderWithoutId = folder;
        folderWithoutId.remove(QStringLiteral("id"));
        QJsonObject folderWithoutScan = folder;
        folderWithoutScan.remove(QStringLiteral("lastScannedAt"));
        QJsonObject folderWithoutCount = folder;
        folderWithoutCount.remove(QStringLiteral("fileCount"));
        QTest::newRow("folder") << "folder" << folder << true;
        QTest::newRow("folder without id") << "folder" << folderWithoutId << false;
        QTest::newRow("folder never scanned") << "folder" << folderWithoutScan << true;
        QTest::newRow("folder without count") << "folder" << folderWithoutCount << false;

        const QJsonObject tag{{QStringLiteral("id"), id},
                              {QStringLiteral("name"), QStringLiteral("重要")},
                              {QStringLiteral("color"), QStringLiteral("violet")}};
        // The colour has to match a stored value exactly: "violet" reads, while "Violet" and the
        // unknown "red" fail instead of falling back to some default colour.
        QJsonObject redTag = tag;
        redTag.insert(QStringLiteral("color"), QStringLiteral("red"));
        QJsonObject capitalTag = tag;
        capitalTag.insert(QStringLiteral("color"), QStringLiteral("Violet"));
        QJsonObject unnamedTag = tag;
        unnamedTag.remove(QStringLiteral("name"));
        QTest::newRow("tag") << "tag" << tag << true;
        QTest::newRow("tag coloured red") << "tag" << redTag << false;
        QTest::newRow("tag colour capitalised") << "tag" << capitalTag << false;
        QTest::newRow("tag without name") << "tag" << unnamedTag << false;

        const QJsonObject assignment{{QStringLiteral("id"), id},
                                     {QStringLiteral("fileURL"), QStringLiteral("file:///home/u/a.txt")},
                                     {QStringLiteral("tagID"), id}};
        // Null does not satisfy a required key. The key is present here, so this differs from the
        // rows that remove one.
        QJsonObject assignmentTagNull = assignment;
        assignmentTagNull.insert(QStringLiteral("tagID"), QJsonValue::Null);
        QTest::newRow("assignment") << "assignment" << assignment << true;
        QTest::newRow("assignment tag null") << "assignment" << assignmentTagNull << false;

        // This record has no id key; strictRecords() expects its id to be the local path of
        // cacheURL. The date is optional here, although a file record cannot be read without one.
        const QJsonObject cache{{QStringLiteral("projectRootURL"), QStringLiteral("file:///home/u/Code/app")},
                                {QStringLiteral("cacheURL"), QStringLiteral("file:///home/u/Code/app/node_modules")},
                                {QStringLiteral("cacheName"), QStringLiteral("node_modules")},
                                {QStringLiteral("fileCount"), 1200},
                                {QStringLiteral("totalBytes"), 52000000},
                                {QStringLiteral("modifiedAt"), QStringLiteral("2026-01-31T12:00:00Z")}};
        QJsonObject undatedCache = cache;
        undatedCache.remove(QStringLiteral("modifiedAt"));
        QJsonObject unnamedCache = cache;
        unnamedCache.remove(QStringLiteral("cacheName"));
        QTest::newRow("project cache") << "cache" << cache << true;
        QTest::newRow("project cache without date") << "cache" << undatedCache << true;
        QTest::newRow("project cache without name") << "cache" << unnamedCache << false;
    }

    void strictRecords()
    {
        QFETCH(QString, record);
        QFETCH(QJsonObject, stored);
        QFETCH(bool, reads);

        // Each record must read as expected and, when it reads, survive a round trip unchanged.
        const auto check = [&](auto decoded) {
            // The lambda takes its argument by value, so decltype(decoded) is the plain result
            // type and value_type names the record to read again. A failed QCOMPARE returns from
            // the lambda only, so code after a check() call still runs and has to test the result
            // before using it.
            QCOMPARE(bool(decoded), reads);
            if (decoded) QCOMPARE(decltype(decoded)::value_type::fromJson(decoded->toJson()), decoded);
        };
        if (record == QLatin1String("folder")) {
            const auto folder = MonitoredFolder::fromJson(stored);
            check(folder);
            // Runs only for the row without a scan date: the missing date has to stay empty in
            // memory and must not turn up in the output as a key.
            if (folder && !stored.contains(QStringLiteral("lastScannedAt")))
                QVERIFY(!folder->lastScannedAt && !folder->toJson().contains(QStringLiteral("lastScannedAt")));
        } else if (record == QLatin1String("cache")) {
            const auto cache = ProjectCacheRecord::fromJson(stored);
            check(cache);
            if (cache) QCOMPARE(cache->id(), QStringLiteral("/home/u/Code/app/node_modules"));
            if (cache && !stored.contains(QStringLiteral("modifiedAt")))
                QVERIFY(!cache->toJson().contains(QStringLiteral("modifiedAt")));
        } else if (record == QLatin1String("tag")) {
            check(ZavikTag::fromJson(stored));
        } else {
            // Takes whatever the names above did not match, which for the present rows is
            // "assignment". A new record type needs its own branch, or its rows would be read as
            // assignments.
            check(FileTagAssignment::fromJson(stored));
        }
    }

    // Checks the ready-made tags by position, so changing their order breaks this test.
    void starterTags()
    {
        const QList<ZavikTag> &tags = ZavikTag::starterTags();
        QCOMPARE(tags.size(), 4);
        // The expected name goes through the localizer with the same language setting instead of
        // being a literal, so the test does not depend on the language of the machine.
        QCOMPARE(tags.at(0).name, ZavikLocalizer::phrase(QStringLiteral("待复查"), ZavikLanguage::system));
        QCOMPARE(tags.at(0).color, ZavikTagColor::rose);
        QCOMPARE(tags.at(3).color, ZavikTagColor::teal);
        QCOMPARE(ZavikTag::starterTags(), tags); // identifiers stay for the run
        QCOMPARE(ZavikTag::fromJson(tags.at(1).toJson()), tags.at(1));
    }

    // Tries every text against three enums at once. Case names such as "archives" have to fail for
    // all of them, and a raw value has to match in its own enum without matching in the others.
    void casesMatchOnlyRawValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isCategory");
        QTest::addColumn<bool>("isEventKind");
        QTest::addColumn<bool>("isColor");

        QTest::newRow("category raw") << QStringLiteral("压缩包") << true << false << false;
        QTest::newRow("category case name") << QStringLiteral("archives") << false << false << false;
        QTest::newRow("event raw") << QStringLiteral("需要全量复查") << false << true << false;
        QTest::newRow("event case name") << QStringLiteral("rescanRequired") << false << false << false;
        QTest::newRow("colour") << QStringLiteral("indigo") << false << false << true;
        // Matching respects letter case, so a stored "INDIGO" is not taken for indigo.
        QTest::newRow("colour upper case") << QStringLiteral("INDIGO") << false << false << false;
    }

    void casesMatchOnlyRawValues()
    {
        QFETCH(QString, text);
        QFETCH(bool, isCategory);
        QFETCH(bool, isEventKind);
        QFETCH(bool, isColor);
        QCOMPARE(caseFromRaw<FileCategory>(text).has_value(), isCategory);
        QCOMPARE(caseFromRaw<MonitorEventKind>(text).has_value(), isEventKind);
        QCOMPARE(caseFromRaw<ZavikTagColor>(text).has_value(), isColor);
    }

    // Groups are sorted by the space that is freed when one file of each is kept, largest first.
    // That gives (3 - 1) * 100 = 200, (2 - 1) * 150 = 150 and (2 - 1) * 200 = 200; the last two
    // groups free 0. In both ties, at 200 and at 0, the expected order is also the order of the
    // input.
    void duplicateGroupOrder()
    {
        QList<DuplicateFileGroup> groups{
            duplicates(QStringLiteral("three-of-100"), 3, 100), duplicates(QStringLiteral("two-of-150"), 2, 150),
            duplicates(QStringLiteral("two-of-200"), 2, 200), duplicates(QStringLiteral("empty"), 0, 50),
            duplicates(QStringLiteral("zero-bytes"), 2, 0)};
        QCOMPARE(groups.at(0).reclaimableBytes(), 200);
        // Without files the product is (0 - 1) * 50 = -50, which has to be raised to 0.
        QCOMPARE(groups.at(3).reclaimableBytes(), 0); // no files: a negative product counts as nothing
        DuplicateFileGroup::sort(groups);
        QCOMPARE(hashes(groups),
                 (QStringList{QStringLiteral("three-of-100"), QStringLiteral("two-of-200"),
                              QStringLiteral("two-of-150"), QStringLiteral("empty"), QStringLiteral("zero-bytes")}));
    }

    // The order follows the total size: 10 + 20 = 30 goes before 25, although the single file of
    // 25 is larger than either file in the other group. The list starts the wrong way round, so
    // sort() has to move something.
    void similarGroupOrder()
    {
        QList<SimilarFileGroup> groups{
            SimilarFileGroup{QStringLiteral("one"), {file(25)}, FileCategory::images},
            SimilarFileGroup{QStringLiteral("two"), {file(10), file(20)}, FileCategory::images}};
        QCOMPARE(groups.at(1).totalByteSize(), 30);
        SimilarFileGroup::sort(groups);
        QCOMPARE(groups.at(0).id(), QStringLiteral("two"));
        QCOMPARE(groups.at(1).id(), QStringLiteral("one"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The class with Q_OBJECT sits in
// a .cpp file, so its moc output has to be included here, after the class.
QTEST_GUILESS_MAIN(TestFileRecords)
#include "tst_file_records.moc"
