#include "scanning/content_search_budget.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

FileRecord record(const QUrl &url)
{
    FileRecord file;
    file.url = url;
    return file;
}

QUrl fileURL(const QString &name)
{
    return QUrl::fromLocalFile(u"/home/u/"_s + name);
}

qsizetype totalSize(const ContentSearchIndex &index)
{
    qsizetype total = 0;
    for (const QString &text : index)
        total += text.size();
    return total;
}

} // namespace

class TestContentSearchBudget : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boundedKeepsFreshEntriesFirst();
    void boundedCountsGraphemeClusters();
    void boundedSkipsEmptyText();
    void boundedCountsFreshTextAtItsOwnLength();
    void rememberedCountsFollowTheText();
    void boundedChangesOnlyItsOwnCopy();
    void reconcile();
    void standardizesKeys();
};

void TestContentSearchBudget::boundedKeepsFreshEntriesFirst()
{
    // 1,000 old entries fill the whole budget; two fresh ones must still be kept whole, and the old
    // entry that crosses the limit is cut to what remains.
    ContentSearchIndex old;
    for (int i = 0; i < 1000; ++i)
        old.insert(fileURL(u"old%1"_s.arg(i)), QString(16'000, u'o'));
    const ContentSearchIndex fresh{{fileURL(u"a"_s), QString(16'000, u'a')}, {fileURL(u"b"_s), u"bb"_s}};
    ContentSearchIndex merged = old;
    merged.insert(fresh);

    const ContentSearchIndex result = ContentSearchBudget::bounded(merged, fresh);
    QCOMPARE(result.value(fileURL(u"a"_s)), QString(16'000, u'a'));
    QCOMPARE(result.value(fileURL(u"b"_s)), u"bb"_s);
    QCOMPARE(totalSize(result), ContentSearchBudget::totalCharacterLimit);
    QCOMPARE(result.size(), 1000 + 1); // 998 whole old entries, one cut, one dropped; plus the two fresh
    QStringList cut;
    for (const QString &text : result)
        if (text.size() != 16'000 && text != u"bb") cut.append(text);
    QCOMPARE(cut, QStringList{QString(16'000 - 2, u'o')});
}

void TestContentSearchBudget::boundedCountsGraphemeClusters()
{
    // "e" + combining acute is one character: 10,000,000 of them fit the budget although they take
    // 20,000,000 code units, and the next entry is cut to the 6,000,000 characters left, never
    // between a letter and its mark.
    const QString accented = QString(u"e\u0301"_s).repeated(10'000'000);
    const ContentSearchIndex fresh{{fileURL(u"first"_s), accented}};
    const ContentSearchIndex index{{fileURL(u"first"_s), accented}, {fileURL(u"second"_s), accented}};
    const ContentSearchIndex result = ContentSearchBudget::bounded(index, fresh);
    QCOMPARE(result.value(fileURL(u"first"_s)).size(), accented.size());
    QCOMPARE(result.value(fileURL(u"second"_s)).size(), 12'000'000);
}

void TestContentSearchBudget::boundedSkipsEmptyText()
{
    const ContentSearchIndex index{{fileURL(u"empty"_s), QString()}, {fileURL(u"full"_s), u"text"_s}};
    const ContentSearchIndex result = ContentSearchBudget::bounded(index, {});
    QCOMPARE(result, (ContentSearchIndex{{fileURL(u"full"_s), u"text"_s}}));
}

void TestContentSearchBudget::boundedCountsFreshTextAtItsOwnLength()
{
    // Exactly the budget stays whole; fresh text one character longer than the text it replaces tips it
    // over, and an old entry gives the character back.
    ContentSearchIndex index;
    for (int i = 0; i < 1000; ++i)
        index.insert(fileURL(u"old%1"_s.arg(i)), QString(16'000, u'o'));
    QCOMPARE(ContentSearchBudget::bounded(index, {}), index);

    const ContentSearchIndex fresh{{fileURL(u"old0"_s), QString(16'001, u'f')}};
    ContentSearchIndex merged = index;
    merged.insert(fresh);
    const ContentSearchIndex result = ContentSearchBudget::bounded(merged, fresh);
    QCOMPARE(result.value(fileURL(u"old0"_s)), QString(16'001, u'f'));
    QCOMPARE(totalSize(result), ContentSearchBudget::totalCharacterLimit);
    QCOMPARE(result.size(), 1000);
}

// Counts are remembered only for the very string they were taken of: an entry whose text changed (here
// from combined letters to twice as many plain ones, so the budget is walked both times) is counted
// again, and the result is always the one bounding without a memo gives.
void TestContentSearchBudget::rememberedCountsFollowTheText()
{
    ContentSearchBudget::GraphemeCountMemo memo;
    ContentSearchIndex index;
    for (int i = 0; i < 1000; ++i)
        index.insert(fileURL(u"old%1"_s.arg(i)), QString(u"e\u0301"_s).repeated(8'000));
    const ContentSearchIndex fresh{{fileURL(u"new"_s), QString(100, u'n')}};
    ContentSearchIndex merged = index;
    merged.insert(fresh);
    const ContentSearchIndex first = ContentSearchBudget::bounded(merged, fresh, &memo);
    QCOMPARE(first, ContentSearchBudget::bounded(merged, fresh));
    QCOMPARE(first, merged); // 8,000,100 characters fit

    ContentSearchIndex changed = first;
    for (auto it = changed.begin(); it != changed.end(); ++it)
        if (it.key() != fileURL(u"new"_s)) it.value() = QString(16'000, u'o');
    const ContentSearchIndex fresher{{fileURL(u"newer"_s), QString(50, u'm')}};
    changed.insert(fresher);
    const ContentSearchIndex second = ContentSearchBudget::bounded(changed, fresher, &memo);
    QCOMPARE(second, ContentSearchBudget::bounded(changed, fresher));
    QCOMPARE(totalSize(second), ContentSearchBudget::totalCharacterLimit);

    // Once the index lets go of a text, the memo does not keep it alive.
    ContentSearchIndex held{{fileURL(u"a"_s), QString(100, u'a')}, {fileURL(u"b"_s), QString(100, u'b')}};
    ContentSearchBudget::GraphemeCountMemo own;
    for (const QString &text : std::as_const(held))
        own.count(text);
    held.remove(fileURL(u"a"_s));
    own.forgetReleased();
    QCOMPARE(own.size(), 1);
    held.clear();
    own.forgetReleased();
    QCOMPARE(own.size(), 0);
}

// The budget works on the index it is handed: an index within the budget comes back as the very same
// value and is reported unchanged, one over it comes back changed while the caller's copy stays as it
// was. Fresh text the index does not hold yet wins over the old text of its file, and fresh text that
// alone exceeds the budget is cut with everything else dropped.
void TestContentSearchBudget::boundedChangesOnlyItsOwnCopy()
{
    ContentSearchIndex index;
    for (int i = 0; i < 1000; ++i)
        index.insert(fileURL(u"old%1"_s.arg(i)), QString(16'000, u'o'));
    bool changed = true;
    QVERIFY(ContentSearchBudget::bounded(index, {}, nullptr, &changed).isSharedWith(index));
    QVERIFY(!changed);

    const ContentSearchIndex replacing{{fileURL(u"old0"_s), QString(16'000, u'r')}};
    const ContentSearchIndex replaced = ContentSearchBudget::bounded(index, replacing, nullptr, &changed);
    QVERIFY(changed);
    QCOMPARE(replaced.value(fileURL(u"old0"_s)), QString(16'000, u'r'));
    QCOMPARE(totalSize(replaced), ContentSearchBudget::totalCharacterLimit);
    QCOMPARE(index.value(fileURL(u"old0"_s)), QString(16'000, u'o'));

    // Equal to what the index holds, though another string: counted once, nothing changes.
    const ContentSearchIndex equal{{fileURL(u"old1"_s), QString(16'000, u'o')}};
    QVERIFY(ContentSearchBudget::bounded(index, equal, nullptr, &changed).isSharedWith(index));
    QVERIFY(!changed);

    // One more text over a full index: the entry that crosses the limit is cut, which is a change.
    ContentSearchIndex full = index;
    const ContentSearchIndex one{{fileURL(u"new"_s), u"new"_s}};
    full.insert(one);
    QCOMPARE(ContentSearchBudget::bounded(std::move(full), one, nullptr, &changed).size(), 1001);
    QVERIFY(changed);

    const ContentSearchIndex huge{{fileURL(u"a"_s), QString(10'000'000, u'a')},
                                  {fileURL(u"b"_s), QString(10'000'000, u'b')}};
    const ContentSearchIndex result = ContentSearchBudget::bounded(index, huge, nullptr, &changed);
    QVERIFY(changed);
    QCOMPARE(result.size(), 2);
    QList<qsizetype> sizes{result.value(fileURL(u"a"_s)).size(), result.value(fileURL(u"b"_s)).size()};
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, (QList<qsizetype>{6'000'000, 10'000'000}));
    QCOMPARE(index.size(), 1000);
}

void TestContentSearchBudget::reconcile()
{
    const ContentSearchIndex current{{fileURL(u"kept"_s), u"kept"_s},
                                     {fileURL(u"gone"_s), u"gone"_s},
                                     {fileURL(u"removed"_s), u"removed"_s},
                                     {fileURL(u"reindexedEmpty"_s), u"old"_s},
                                     {fileURL(u"reindexed"_s), u"old"_s}};
    const QSet<QUrl> files{fileURL(u"kept"_s), fileURL(u"removed"_s), fileURL(u"reindexedEmpty"_s),
                           fileURL(u"reindexed"_s), fileURL(u"new"_s)};
    const ContentSearchIndex fresh{{fileURL(u"reindexed"_s), u"new text"_s}, {fileURL(u"new"_s), u"fresh"_s}};
    const ContentSearchIndex result = ContentSearchBudget::reconcile(
        current, files, {fileURL(u"removed"_s)},
        {record(fileURL(u"reindexedEmpty"_s)), record(fileURL(u"reindexed"_s)), record(fileURL(u"new"_s))}, fresh);
    QCOMPARE(result, (ContentSearchIndex{{fileURL(u"kept"_s), u"kept"_s},
                                         {fileURL(u"reindexed"_s), u"new text"_s},
                                         {fileURL(u"new"_s), u"fresh"_s}}));

    // Nothing re-indexed: entries of files that are gone or removed still go.
    QCOMPARE(ContentSearchBudget::reconcile(current, {fileURL(u"kept"_s)}, {}, {}, {}),
             (ContentSearchIndex{{fileURL(u"kept"_s), u"kept"_s}}));
}

void TestContentSearchBudget::standardizesKeys()
{
    const ContentSearchIndex current{{QUrl(u"file:///home/u/x/../b.txt"_s), u"text"_s}};
    QCOMPARE(ContentSearchBudget::reconcile(current, {QUrl(u"file:///home/u/b.txt"_s)}, {}, {}, {}).size(), 1);
}

QTEST_GUILESS_MAIN(TestContentSearchBudget)
#include "tst_content_search_budget.moc"
