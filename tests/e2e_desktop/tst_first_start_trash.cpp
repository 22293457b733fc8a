// A first start in a home whose Trash holds an item trashed 60 days ago, longer than the Trash policy keeps
// items: while the Welcome window is up nothing leaves the Trash, and the onboarding's last step says what
// the policy will do and where to change it. Once the user is through, the next Trash change lets the policy
// act, and the history names the deleted item by the place it had before the Trash.

#include "e2e_desktop/desktop_journey.h"
#include "model/decimal_byte_count.h"
#include "model/zavik_localizer.h"

#include <QtTest>

namespace {

constexpr qsizetype oldItemBytes = 3'000;

} // namespace

class TestFirstStartTrash : public DesktopJourney {
    Q_OBJECT

    QString trashPath(const QString &relative) const { return homePath(QStringLiteral(".local/share/Trash/") + relative); }
    QString originalPath() const { return homePath(QStringLiteral("Documents/old-notes.txt")); }

    // An item put in the Trash as a file manager puts it there: its .trashinfo first, then the item.
    bool trashAsFileManager(const QString &name, const QByteArray &content, const QString &from, const QDateTime &when)
    {
        const QByteArray info = "[Trash Info]\nPath=" + QFile::encodeName(from).toPercentEncoding("/") +
                                "\nDeletionDate=" + when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
                                "\n";
        return writeHomeFile(QStringLiteral(".local/share/Trash/info/") + name + QStringLiteral(".trashinfo"), info) &&
               writeHomeFile(QStringLiteral(".local/share/Trash/files/") + name, content);
    }

    bool oldItemInTrash() const
    {
        return QFile::exists(trashPath(QStringLiteral("files/old-notes.txt"))) &&
               QFile::exists(trashPath(QStringLiteral("info/old-notes.txt.trashinfo")));
    }

    // The onboarding's line on the Trash policy, as the default policy (30 days) makes it.
    QString retentionNotice() const
    {
        const QString place =
            ZavikLocalizer::menuPath({ZavikLocalizer::text(ZavikLocalizationKey::rules, m_journey.language),
                                      phrase(QStringLiteral("更多操作")), phrase(QStringLiteral("倒垃圾"))});
        return phrase(QStringLiteral("在废纸篓中停留超过 %@ 的项目会被自动永久删除。可在“%@”中更改。"),
                      {phrase(QStringLiteral("%d 天"), {30}), place});
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = prepareDesktop();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QVERIFY(trashAsFileManager(QStringLiteral("old-notes.txt"), QByteArray(oldItemBytes, 'n'), originalPath(),
                                   QDateTime::currentDateTime().addDays(-60)));
    }

    void cleanupTestCase() { leaveDesktop(); }

    // The Welcome window is up and stays up for a while: the item is still in the Trash, with its info file.
    void firstStartKeepsTheTrash()
    {
        QVERIFY(m_program->start());
        QVERIFY2(waitForApplication(), qPrintable(m_program->errorOutput()));
        const std::optional<AccessibleNode> window = waitForWindow(phrase(QStringLiteral("欢迎使用 Zavik")));
        QVERIFY2(window, qPrintable(seen().dump()));
        QTest::qWait(6'000);
        screenshot(*window, QStringLiteral("welcome"));
        QVERIFY(oldItemInTrash());
    }

    // The last step says, in the user's language, that items older than 30 days leave the Trash by themselves
    // and where that is changed; the item is still there.
    void lastStepTellsOfThePolicy()
    {
        QVERIFY(click(phrase(QStringLiteral("开始设置"))));
        QVERIFY(click(phrase(QStringLiteral("继续"))));
        QVERIFY(click(phrase(QStringLiteral("继续"))));
        QVERIFY(waitFor(phrase(QStringLiteral("进入 Zavik")), QStringLiteral("push button")));
        const std::optional<AccessibleEntry> notice = waitFor(retentionNotice());
        QVERIFY2(notice, qPrintable(seen().dump()));
        restingArea(notice->node);
        screenshot(*waitForWindow(), QStringLiteral("onboarding-ready"));
        QVERIFY(oldItemInTrash());
    }

    // Through the onboarding, the next change of the Trash (another file trashed) lets the policy act: the old
    // item goes for good, the new one stays, and the status line says what was done.
    void policyActsOnceThrough()
    {
        QVERIFY(click(phrase(QStringLiteral("进入 Zavik"))));
        QVERIFY(waitFor(phrase(QStringLiteral("新建规则")), QStringLiteral("push button")));
        QVERIFY(trashAsFileManager(QStringLiteral("today.txt"), "today\n",
                                   homePath(QStringLiteral("Documents/today.txt")), QDateTime::currentDateTime()));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(trashPath(QStringLiteral("files/old-notes.txt"))), patienceMs);
        QVERIFY(!QFile::exists(trashPath(QStringLiteral("info/old-notes.txt.trashinfo"))));
        QVERIFY(QFile::exists(trashPath(QStringLiteral("files/today.txt"))));
        const QString status = phrase(QStringLiteral("后台已自动倾倒废纸篓 %d 项，释放 %@"),
                                      {1, formatDecimalByteCount(oldItemBytes, QLocale::c())});
        const std::optional<AccessibleEntry> shown = waitFor(status);
        screenshot(*waitForWindow(), QStringLiteral("policy-applied"));
        QVERIFY2(shown, qPrintable(seen().dump()));
    }

    // The history names the deleted item by where it was before the Trash, and says what happened to it.
    void historyNamesTheItem()
    {
        QVERIFY(click(ZavikLocalizer::text(ZavikLocalizationKey::statusHistory, m_journey.language)));
        const std::optional<AccessibleEntry> row = waitFor(originalPath(), QStringLiteral("list item"));
        QVERIFY2(row, qPrintable(seen().dump()));
        restingArea(row->node);
        QTest::qWait(300); // the page's fade ends after it comes to rest
        screenshot(*waitForWindow(), QStringLiteral("history"));
        QCOMPARE(row->description, phrase(QStringLiteral("已从废纸篓永久删除")) + QStringLiteral(" · ") +
                                       phrase(QStringLiteral("后台自动执行")));
    }

    void quit()
    {
        const QString wrong = endSession();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

QTEST_GUILESS_MAIN(TestFirstStartTrash)
#include "tst_first_start_trash.moc"
