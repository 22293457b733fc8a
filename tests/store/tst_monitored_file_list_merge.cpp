#include "store/monitored_file_list_merge.h"

#include "model/standardized_path.h"

#include <QtTest>

using namespace zavik;

// A merge handed the previous merge's cache takes the short way (only the batch's own paths), and must
// come out exactly as the full walk does.
class TestMonitoredFileListMerge : public QObject {
    Q_OBJECT

private:
    struct State {
        QList<FileRecord> files;
        ContentSearchIndex index;
        MonitoredFileListCache cache;
    };
    struct Step {
        QList<FileRecord> files;
        QList<RecordFootprint> leaving;
        QList<RecordFootprint> arriving;
        ContentSearchIndex index;
        bool filesChanged = false;
        bool indexChanged = false;
        bool filesDiffer = false; // what the lists say, known to the full walk's run only
        bool indexDiffer = false;
    };

    static QUrl url(const QString &name) { return QUrl::fromLocalFile(QStringLiteral("/w/") + name); }

    static FileRecord record(const QString &name, qint64 byteSize)
    {
        FileRecord record;
        record.id = QUuid::createUuidV5(QUuid(), name + QString::number(byteSize)); // the same in both runs
        record.url = standardizedFileURL(url(name));
        record.folderURL = standardizedFileURL(QUrl::fromLocalFile(QStringLiteral("/w/")));
        record.name = name.mid(name.lastIndexOf(u'/') + 1);
        record.byteSize = byteSize;
        return record;
    }

    // One batch: "u:name" a fresh record ("u:name@size" of that size), "r:name" a removal, "t:name=text"
    // fresh text. The full walk's run is handed shared copies; the short way's run hands its list and index
    // over unshared, so that they change in place.
    static Step apply(State &state, const QStringList &batch, qint64 byteSize, bool keepsCache)
    {
        QList<FileRecord> updated;
        QSet<HashedPath> removed;
        ContentSearchIndex fresh;
        for (const QString &token : batch) {
            const QString argument = token.mid(2);
            const QStringList sized = argument.split(u'@');
            if (token.startsWith(u"u:"))
                updated.append(record(sized.first(), sized.size() > 1 ? sized.last().toLongLong() : byteSize));
            if (token.startsWith(u"r:")) removed.insert(HashedPath(standardizedPath(url(argument))));
            if (token.startsWith(u"t:")) {
                const qsizetype equals = argument.indexOf(u'=');
                fresh.insert(standardizedFileURL(url(argument.left(equals))), argument.mid(equals + 1));
            }
        }
        const State before = keepsCache ? State() : state;
        MonitoredFileListMerge merge =
            keepsCache ? mergeMonitoredFileChanges(std::move(state.files), std::move(state.index),
                                                   std::move(state.cache), updated, removed, fresh)
                       : mergeMonitoredFileChanges(state.files, state.index, {}, updated, removed, fresh);
        const ContentSearchIndex bounded = ContentSearchBudget::bounded(merge.index, fresh);
        finishMonitoredFileListCache(merge, bounded, merge.index.size());
        state.files = merge.files;
        state.index = bounded;
        state.cache = std::move(merge.cache);
        return {merge.files,
                merge.leaving,
                merge.arriving,
                bounded,
                merge.filesChanged,
                merge.indexChanged,
                merge.files != before.files,
                merge.index != before.index};
    }

    static State start()
    {
        State state;
        const FileRecord a = record(QStringLiteral("a.txt"), 1);
        state.files = {a, record(QStringLiteral("b.txt"), 2), record(QStringLiteral("sub/c.txt"), 3), a,
                       record(QStringLiteral("d.txt"), 4)};
        state.index = {{a.url, QStringLiteral("alpha")},
                       {standardizedFileURL(url(QStringLiteral("b.txt"))), QStringLiteral("beta")},
                       {standardizedFileURL(url(QStringLiteral("unlisted.txt"))), QStringLiteral("ghost")},
                       {standardizedFileURL(url(QStringLiteral("d.txt"))), QString()}};
        return state;
    }

private Q_SLOTS:
    void shortWayMatchesTheFullWalk_data()
    {
        QTest::addColumn<QList<QStringList>>("batches");
        const auto row = [](const char *name, QList<QStringList> batches) {
            // Two batches first: the start's repeated path, stray text and empty text take the full walk,
            // so every listed batch runs on a cache of the list and of the index.
            batches.prepend({QStringLiteral("u:d.txt")});
            batches.prepend({QStringLiteral("u:b.txt")});
            QTest::newRow(name) << batches;
        };
        row("removed file with text", {{QStringLiteral("r:a.txt")}});
        row("re-read with fresh text", {{QStringLiteral("u:a.txt"), QStringLiteral("t:a.txt=new alpha")}});
        row("re-read without fresh text", {{QStringLiteral("u:b.txt")}});
        row("removed and re-read at once", {{QStringLiteral("r:b.txt"), QStringLiteral("u:b.txt")}});
        row("new paths in path order",
            {{QStringLiteral("u:n10.txt"), QStringLiteral("u:n2.txt"), QStringLiteral("t:n2.txt=two")},
             {QStringLiteral("r:n2.txt")}});
        row("a path listed twice in a batch", {{QStringLiteral("u:e.txt"), QStringLiteral("u:e.txt")}});
        row("removal of a path never listed", {{QStringLiteral("r:nowhere.txt")}, {QStringLiteral("r:a.txt")}});
        row("re-read as it was", {{QStringLiteral("u:sub/c.txt@3")}, {QStringLiteral("u:a.txt@1")}});
        row("text of a file not listed", {{QStringLiteral("t:stray.txt=stray")}, {QStringLiteral("r:b.txt")}});
        row("empty fresh text", {{QStringLiteral("u:a.txt"), QStringLiteral("t:a.txt=")}, {QStringLiteral("u:a.txt")}});
        row("a file in a subfolder",
            {{QStringLiteral("u:sub/c.txt"), QStringLiteral("t:sub/c.txt=c")}, {QStringLiteral("r:sub/c.txt")}});
        row("everything removed", {{QStringLiteral("r:a.txt"), QStringLiteral("r:b.txt"), QStringLiteral("r:sub/c.txt"),
                                    QStringLiteral("r:d.txt")},
                                   {QStringLiteral("u:f.txt"), QStringLiteral("t:f.txt=f")}});
    }
    void shortWayMatchesTheFullWalk()
    {
        QFETCH(QList<QStringList>, batches);
        State full = start();
        State cached = start();
        for (qsizetype i = 0; i < batches.size(); ++i) {
            // The short way is really taken.
            if (i > 0) QVERIFY(cached.cache.isFor(cached.files));
            if (i == 2) QVERIFY(cached.cache.isFor(cached.files, cached.index));
            const Step expected = apply(full, batches.at(i), i, false);
            const Step actual = apply(cached, batches.at(i), i, true);
            QCOMPARE(actual.files, expected.files);
            QCOMPARE(actual.leaving, expected.leaving);
            QCOMPARE(actual.arriving, expected.arriving);
            QCOMPARE(actual.index, expected.index);
            // Both ways report a change exactly when the list or the index differs from what it was.
            QCOMPARE(expected.filesChanged, expected.filesDiffer);
            QCOMPARE(expected.indexChanged, expected.indexDiffer);
            QCOMPARE(actual.filesChanged, expected.filesDiffer);
            QCOMPARE(actual.indexChanged, expected.indexDiffer);
        }
    }

    // The full walk itself: what a batch does to the list and the index.
    void fullWalkMergesTheBatch()
    {
        State state = start();
        const FileRecord a = state.files.first();
        const Step step = apply(state,
                                {QStringLiteral("u:a.txt"), QStringLiteral("r:b.txt"), QStringLiteral("u:n10.txt"),
                                 QStringLiteral("u:n2.txt"), QStringLiteral("t:n2.txt=two")},
                                9, false);
        QStringList names;
        for (const FileRecord &record : step.files)
            names.append(record.name);
        QCOMPARE(names, (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt"), QStringLiteral("d.txt"),
                                     QStringLiteral("n2.txt"), QStringLiteral("n10.txt")}));
        QCOMPARE(step.files.first().id, a.id); // replaced in place
        QCOMPARE(step.files.first().byteSize, 9);
        QCOMPARE(step.leaving.size(), 2); // a as it was, and b
        QCOMPARE(step.leaving.first(), RecordFootprint::of(a));
        QCOMPARE(step.arriving.size(), 3);
        // a was re-read without text, b left, the unlisted and empty entries go, n2's fresh text comes.
        QCOMPARE(step.index,
                 (ContentSearchIndex{{standardizedFileURL(url(QStringLiteral("n2.txt"))), QStringLiteral("two")}}));
    }
};

QTEST_GUILESS_MAIN(TestMonitoredFileListMerge)
#include "tst_monitored_file_list_merge.moc"
