#include "model/rule_execution_file_counts.h"

#include <QTest>

namespace {

using Status = RuleExecutionItemStatus;

Status statusOf(QChar letter)
{
    switch (letter.unicode()) {
    case u'r': return Status::running();
    case u'd': return Status::succeeded(QStringLiteral("a.png"));
    case u's': return Status::skipped(QStringLiteral("exists"));
    case u'f': return Status::failed(QStringLiteral("Permission denied"));
    default: return Status::pending();
    }
}

} // namespace

// A run's items are steps; its counts are files, each file in one of done, failed and skipped once its
// steps say so.
class TestRuleExecutionFileCounts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void of_data()
    {
        // One entry per file, one letter per step: p pending, r running, d done, s skipped, f failed. A
        // leading "~" gives the steps no file, as rows made without one have.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<qint64>>("counts"); // files, processed, succeeded, failed, skipped
        QTest::newRow("three pipelines done") << QStringList{"ddd", "ddd", "ddd"} << QList<qint64>{3, 3, 3, 0, 0};
        QTest::newRow("a copy and a Trash move, and a copy") << QStringList{"dd", "d"} << QList<qint64>{2, 2, 2, 0, 0};
        QTest::newRow("a file under way is neither processed nor done")
            << QStringList{"ddp", "ppp"} << QList<qint64>{2, 0, 0, 0, 0};
        QTest::newRow("its first step running") << QStringList{"rpp"} << QList<qint64>{1, 0, 0, 0, 0};
        QTest::newRow("its last step running") << QStringList{"ddr", "d"} << QList<qint64>{2, 1, 1, 0, 0};
        QTest::newRow("a later step failed: failed, not done as well")
            << QStringList{"df", "ddd"} << QList<qint64>{2, 2, 1, 1, 0};
        QTest::newRow("a failure counts before the file's last step ends")
            << QStringList{"fp"} << QList<qint64>{1, 1, 0, 1, 0};
        QTest::newRow("done, then another rule's step skipped") << QStringList{"ddds"} << QList<qint64>{1, 1, 1, 0, 0};
        QTest::newRow("every step skipped") << QStringList{"ss", "d"} << QList<qint64>{2, 2, 1, 0, 1};
        QTest::newRow("steps without a file stand alone") << QStringList{"~dd", "~f"} << QList<qint64>{3, 3, 2, 1, 0};
    }
    void of()
    {
        QFETCH(QStringList, files);
        QFETCH(QList<qint64>, counts);
        QList<RuleExecutionItem> items;
        for (QString steps : files) {
            const bool withoutFile = steps.startsWith(u'~');
            if (withoutFile) steps.remove(0, 1);
            const QUuid file = withoutFile ? QUuid() : QUuid::createUuid();
            for (const QChar letter : std::as_const(steps)) {
                RuleExecutionItem item;
                item.fileID = file;
                item.status = statusOf(letter);
                items.append(item);
            }
        }
        const RuleExecutionFileCounts shown = RuleExecutionFileCounts::of(items);
        QCOMPARE((QList<qint64>{shown.files, shown.processed, shown.succeeded, shown.failed, shown.skipped}), counts);
    }
};

QTEST_GUILESS_MAIN(TestRuleExecutionFileCounts)
#include "tst_rule_execution_file_counts.moc"
