// Background evaluation of bursts of 1 and 200 new text files against a content rule, in a store whose
// content index holds 16,000,000 characters of other files, against the same bursts in a store with an
// empty index, in the same run. The GUI thread's CPU time per burst, without the heartbeat's own beats, is
// compared (an evaluation reads only the burst's own texts, so the index's size should not show), and a
// 1 ms heartbeat measures the longest GUI stall while the 200 plans are applied; the time is the median of
// nine rounds, the stall the longest.
// The stall's target is judged without the time other processes held the processor (see GuiStallMeter);
// both figures are printed.
// The same bursts also run in two stores whose history page is shown (its list drawn in a window,
// offscreen): one holding a full history (as many completed logs as it keeps, so that every new log drops
// the oldest), one holding a page's worth. The GUI thread's time until the page shows the burst's logs and
// has drawn them is held to the same bound: the page's share of a burst must not grow with the history, as
// it did while the list was rebuilt for every log. Both pages draw the same rows, so the frame itself
// (which the software renderer draws on the GUI thread, 3 to 5 ms, more than a burst's own work) is in
// both; the time against a store with no page is printed beside it. The stores without a page hold 2,000
// logs, as a user's who organised that many files in the background.

#include "bench_home.h"
#include "bench_report.h"
#include "gui_stall.h"
#include "platform/memory_key_store.h"
#include "store/zavik_store.h"
#include "ui/shell/store_singleton.h"
#include "ui/support_view_harness.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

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
constexpr int earlierLogs = 2000;
constexpr int pageOfLogs = 40;        // more rows than the page shows
constexpr int drawMilliseconds = 100; // after the page shows the logs: its frame is drawn
const QSize pageSize(1080, 600);

// The history page in a window of its own, drawn as the main window draws it.
class HistoryPage {
public:
    explicit HistoryPage(ZavikStore &store) : m_store(store)
    {
        StoreSingleton::setInstance(&store); // read when the engine first asks for the singleton
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Zavik/Ui/HistoryView.qml")));
        m_root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!m_root) qFatal("the history page did not load: %s", qPrintable(component.errorString()));
        m_root->setParentItem(m_window.contentItem());
        m_root->setSize(QSizeF(pageSize));
        m_window.resize(pageSize);
        m_window.show();
        m_list = m_root->findChild<QQuickItem *>(QStringLiteral("logList"));
        if (!m_list) qFatal("the history page has no list");
    }

    // Whether the list shows every log of the store (the page's filter shows all).
    bool showsEveryLog() const { return m_list->property("count").toInt() == m_store.logs().size(); }

private:
    ZavikStore &m_store;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_root;
    QQuickItem *m_list = nullptr;
};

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
    BurstStore(const QDir &root, const QString &name, bool withLargeIndex, bool withHistoryPage = false,
               qsizetype logs = earlierLogs)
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
        m_store->setLogs(bench::historyLogs(int(logs), 0, false));
        if (withHistoryPage) m_page = std::make_unique<HistoryPage>(*m_store);
    }

    ~BurstStore()
    {
        m_page.reset();
        m_store->prepareForTermination();
    }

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
        // Until the page shows the burst and has drawn it; the same short wait for a store without one.
        while (m_page && !m_page->showsEveryLog())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        stalls.stop();
        bench::runEventsFor(drawMilliseconds);
        figures.guiMilliseconds = bench::threadMilliseconds() - guiStart - stalls.beatMilliseconds();
        figures.longestStall = stalls.longest();
        figures.longestOwnStall = stalls.longestOwn();
        figures.moved = QDir(m_downloads + QStringLiteral("/Invoices")).entryList(QDir::Files).size();
        return figures;
    }

private:
    QString m_downloads;
    std::unique_ptr<ZavikStore> m_store;
    std::unique_ptr<HistoryPage> m_page;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareViewTestEnvironment();
    QGuiApplication app(argc, argv);
    const bench::BenchHome home;
    BurstStore empty(home.root, QStringLiteral("empty"), false);
    BurstStore large(home.root, QStringLiteral("large"), true);
    BurstStore fullPage(home.root, QStringLiteral("history"), false, true, OperationLog::completedCapacity);
    BurstStore shortPage(home.root, QStringLiteral("short-history"), false, true, pageOfLogs);
    BurstStore *const stores[] = {&empty, &large, &fullPage, &shortPage};
    constexpr int storeCount = std::size(stores);
    // A first small burst in each warms the pools and the ledgers.
    for (BurstStore *store : stores)
        store->evaluate(1, QStringLiteral("warm-"));

    // One burst takes a millisecond or two of GUI time, of the order of what a busy machine adds or takes
    // away from run to run: each is measured in several rounds, the stores taking turns (each going first
    // in turn), and compared by the median.
    QList<BurstFigures> ones[storeCount], manys[storeCount];
    for (int round = 0; round < rounds; ++round) {
        const QString prefix = QStringLiteral("r%1-").arg(round);
        for (int turn = 0; turn < storeCount; ++turn) {
            const int which = (round + turn) % storeCount;
            ones[which].append(stores[which]->evaluate(1, prefix + QStringLiteral("one-")));
        }
        for (int turn = 0; turn < storeCount; ++turn) {
            const int which = (round + turn) % storeCount;
            manys[which].append(stores[which]->evaluate(largeBurst, prefix + QStringLiteral("many-")));
        }
    }
    BurstFigures medianOnes[storeCount], medianManys[storeCount];
    for (int which = 0; which < storeCount; ++which) {
        medianOnes[which] = median(ones[which]);
        medianManys[which] = median(manys[which]);
    }
    const auto &[emptyOne, largeOne, fullOne, shortOne] = medianOnes;
    const auto &[emptyMany, largeMany, fullMany, shortMany] = medianManys;
    double wallStall = 0;
    double stall = 0;
    for (const QList<BurstFigures> &figures : manys) {
        wallStall = std::max(wallStall, longest(figures, &BurstFigures::longestStall));
        stall = std::max(stall, longest(figures, &BurstFigures::longestOwnStall));
    }

    std::printf("medians of %d rounds; without a page each store holds %d earlier logs, with the history page "
                "shown %lld or %d\n",
                rounds, earlierLogs, static_cast<long long>(OperationLog::completedCapacity), pageOfLogs);
    const auto printBurst = [](int size, const BurstFigures &largeIndex, const BurstFigures &emptyIndex,
                               const BurstFigures &fullHistory, const BurstFigures &shortHistory) {
        std::printf("burst of %d: GUI thread %.2f ms with the large index, %.2f ms with an empty one; with the history "
                    "page shown %.2f ms over the full history, %.2f ms over a page of it\n",
                    size, largeIndex.guiMilliseconds, emptyIndex.guiMilliseconds, fullHistory.guiMilliseconds,
                    shortHistory.guiMilliseconds);
    };
    printBurst(1, largeOne, emptyOne, fullOne, shortOne);
    printBurst(largeBurst, largeMany, emptyMany, fullMany, shortMany);
    const auto worse = [](const BurstFigures &one, const BurstFigures &oneBase, const BurstFigures &many,
                          const BurstFigures &manyBase) {
        return std::max(one.guiMilliseconds / oneBase.guiMilliseconds, many.guiMilliseconds / manyBase.guiMilliseconds);
    };
    const double ratio = worse(largeOne, emptyOne, largeMany, emptyMany);
    const double historyRatio = worse(fullOne, shortOne, fullMany, shortMany);
    std::printf("the history page's frame: a burst with the page shown over its full history takes %.2fx the GUI "
                "time of one with no page (printed, not judged)\n",
                worse(fullOne, emptyOne, fullMany, emptyMany));
    std::printf("longest GUI stall while %d plans were applied: %.1f ms, without other processes' turns on the "
                "processor %.1f ms\n",
                largeBurst, wallStall, stall);
    const qsizetype expectedMoved = rounds * (largeBurst + 1) + 1; // every burst, and the warming one
    bool allMoved = true;
    for (const QList<BurstFigures> &figures : manys)
        allMoved = allMoved && figures.last().moved == expectedMoved;
    if (!allMoved) std::printf("not every file of every burst was moved\n");
    bench::report("history page shown, full history / a page of it, GUI thread per burst", historyRatio, "x", "<= 1.2x",
                  historyRatio <= 1.2 && allMoved);
    const bool met = ratio <= 1.2 && historyRatio <= 1.2 && stall < 16 && allMoved;
    std::printf("background_burst: %.2fx, with the history page shown %.2fx, longest stall %.1f ms (target <= 1.2x, "
                "< 16 ms): %s\n",
                ratio, historyRatio, stall, met ? "met" : "missed");
    return 0;
}
