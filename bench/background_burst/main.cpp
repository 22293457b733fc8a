// Background evaluation of bursts of 1 and 200 new text files against a content rule, in a store whose
// content index holds 16,000,000 characters of other files, against the same bursts in a store with an
// empty index, in the same run. The GUI thread's CPU time per burst, without the heartbeat's own beats, is
// compared (an evaluation reads only the burst's own texts, so the index's size should not show), and a
// 1 ms heartbeat measures the longest GUI stall while the 200 plans are applied; the time is the median of
// nine rounds, the stall the longest.
// The stall's target is judged without the time other processes held the processor (see GuiStallMeter);
// both figures are printed.

#include "bench_home.h"
#include "bench_report.h"
#include "gui_stall.h"
#include "platform/memory_key_store.h"
#include "store/zavik_store.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int largeBurst = 200;
constexpr qsizetype indexCharacters = 16'000'000;
constexpr qsizetype textPerIndexedFile = 16'000;

struct BurstFigures {
    double guiMilliseconds = 0;
    double longestStall = 0;
    double longestOwnStall = 0;
    qsizetype moved = 0;
};

// Other files with their texts, as a scan of a large folder leaves them: listed, so that no change of
// the list drops their texts.
std::pair<QList<FileRecord>, ContentSearchIndex> largeIndex(const QString &folder)
{
    QList<FileRecord> files;
    ContentSearchIndex index;
    const QString text(textPerIndexedFile, QLatin1Char('w'));
    for (qsizetype used = 0, i = 0; used < indexCharacters; used += textPerIndexedFile, ++i) {
        FileRecord record;
        record.url = QUrl::fromLocalFile(folder + QStringLiteral("/indexed-%1.txt").arg(i));
        record.folderURL = QUrl::fromLocalFile(folder + u'/');
        record.name = record.url.fileName();
        record.byteSize = textPerIndexedFile;
        index.insert(record.url, text);
        files.append(std::move(record));
    }
    return {files, index};
}

constexpr int rounds = 9;
constexpr int settleMilliseconds = 2500; // the monitor's latency and the handling of its report

// The burst of median GUI time.
BurstFigures median(QList<BurstFigures> figures)
{
    std::ranges::sort(figures, {}, &BurstFigures::guiMilliseconds);
    return figures.at(figures.size() / 2);
}

double longest(const QList<BurstFigures> &figures, double BurstFigures::*stall)
{
    double longest = 0;
    for (const BurstFigures &figure : figures)
        longest = std::max(longest, figure.*stall);
    return longest;
}

class BurstStore {
public:
    BurstStore(const QDir &root, const QString &name, bool withLargeIndex)
        : m_downloads(root.filePath(QStringLiteral("home/") + name))
    {
        QDir().mkpath(m_downloads);
        ZavikStoreDependencies dependencies;
        dependencies.dataDirectory = root.filePath(QStringLiteral("data-") + name);
        dependencies.keyStore = std::make_shared<zavik::MemoryKeyStore>();
        // The folders were made a moment ago; seen from two days on, the new-folder guard lets them through.
        dependencies.now = [] { return QDateTime::currentDateTimeUtc().addDays(2); };
        m_store = std::make_unique<ZavikStore>(std::move(dependencies));
        m_store->startUp();
        MonitoredFolder folder;
        folder.url = QUrl::fromLocalFile(m_downloads);
        m_store->setFolders({folder});
        OrganizationRule rule;
        rule.name = QStringLiteral("Invoices");
        rule.conditionKind = RuleConditionKind::contentContains;
        rule.conditionValue = QStringLiteral("invoice");
        rule.actionKind = RuleActionKind::moveToFolder;
        rule.actionValue = QStringLiteral("Invoices");
        rule.allowsBackgroundExecution = true;
        m_store->setRules({rule});
        if (withLargeIndex) {
            auto [files, index] = largeIndex(root.filePath(QStringLiteral("elsewhere")));
            m_store->setFiles(std::move(files));
            m_store->setContentSearchIndex(std::move(index));
        }
    }

    ~BurstStore() { m_store->prepareForTermination(); }

    BurstFigures evaluate(int count, const QString &prefix)
    {
        QList<FileRecord> records;
        const QUrl folder = QUrl::fromLocalFile(m_downloads);
        for (int i = 0; i < count; ++i) {
            const QString path = m_downloads + QLatin1Char('/') + prefix + bench::fileName(i);
            bench::writeFile(path, QByteArrayLiteral("invoice 2026-0042 for services rendered\n"));
            records.append(*m_store->scanner().record(QUrl::fromLocalFile(path), folder, false, false));
        }
        // The monitor reports changes a second late: its reports of the writes and of the last burst's
        // moves are handled before the burst is timed, so that no burst is charged with another's events.
        bench::runEventsFor(settleMilliseconds);
        bench::GuiStallMeter stalls;
        stalls.start();
        const double guiStart = bench::threadMilliseconds();
        const QFuture<void> evaluated = m_store->evaluateBackgroundRules(records, {});
        while (!evaluated.isFinished() || !m_store->backgroundPlanApplyTasks().isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        BurstFigures figures;
        figures.guiMilliseconds = bench::threadMilliseconds() - guiStart - stalls.beatMilliseconds();
        stalls.stop();
        figures.longestStall = stalls.longest();
        figures.longestOwnStall = stalls.longestOwn();
        figures.moved = QDir(m_downloads + QStringLiteral("/Invoices")).entryList(QDir::Files).size();
        return figures;
    }

private:
    QString m_downloads;
    std::unique_ptr<ZavikStore> m_store;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::BenchHome home;
    BurstStore empty(home.root, QStringLiteral("empty"), false);
    BurstStore large(home.root, QStringLiteral("large"), true);
    // A first small burst in each warms the pools and the ledgers.
    empty.evaluate(1, QStringLiteral("warm-"));
    large.evaluate(1, QStringLiteral("warm-"));

    // One burst takes a millisecond or two of GUI time, of the order of what a busy machine adds or takes
    // away from run to run: each is measured in several rounds, the two stores taking turns (each going
    // first in every other round), and compared by the median.
    QList<BurstFigures> emptyOnes, largeOnes, emptyManys, largeManys;
    for (int round = 0; round < rounds; ++round) {
        const QString prefix = QStringLiteral("r%1-").arg(round);
        const bool emptyFirst = round % 2 == 0;
        for (const bool emptyTurn : {emptyFirst, !emptyFirst})
            (emptyTurn ? emptyOnes : largeOnes)
                .append((emptyTurn ? empty : large).evaluate(1, prefix + QStringLiteral("one-")));
        for (const bool emptyTurn : {emptyFirst, !emptyFirst})
            (emptyTurn ? emptyManys : largeManys)
                .append((emptyTurn ? empty : large).evaluate(largeBurst, prefix + QStringLiteral("many-")));
    }
    const BurstFigures emptyOne = median(emptyOnes);
    const BurstFigures largeOne = median(largeOnes);
    const BurstFigures emptyMany = median(emptyManys);
    const BurstFigures largeMany = median(largeManys);
    const double wallStall =
        std::max(longest(largeManys, &BurstFigures::longestStall), longest(emptyManys, &BurstFigures::longestStall));
    const double stall = std::max(longest(largeManys, &BurstFigures::longestOwnStall),
                                  longest(emptyManys, &BurstFigures::longestOwnStall));

    std::printf("medians of %d rounds\n", rounds);
    std::printf("burst of 1: GUI thread %.2f ms with the large index, %.2f ms with an empty one\n",
                largeOne.guiMilliseconds, emptyOne.guiMilliseconds);
    std::printf(
        "burst of %d: GUI thread %.2f ms with the large index, %.2f ms with an empty one; moved %lld and %lld\n",
        largeBurst, largeMany.guiMilliseconds, emptyMany.guiMilliseconds,
        static_cast<long long>(largeManys.last().moved), static_cast<long long>(emptyManys.last().moved));
    const double ratio = std::max(largeOne.guiMilliseconds / emptyOne.guiMilliseconds,
                                  largeMany.guiMilliseconds / emptyMany.guiMilliseconds);
    std::printf("longest GUI stall while %d plans were applied: %.1f ms, without other processes' turns on the "
                "processor %.1f ms\n",
                largeBurst, wallStall, stall);
    const qsizetype expectedMoved = rounds * (largeBurst + 1) + 1; // every burst, and the warming one
    const bool allMoved = largeManys.last().moved == expectedMoved && emptyManys.last().moved == expectedMoved;
    const bool met = ratio <= 1.2 && stall < 16 && allMoved;
    std::printf("background_burst: %.2fx, longest stall %.1f ms (target <= 1.2x, < 16 ms): %s\n", ratio, stall,
                met ? "met" : "missed");
    return 0;
}
