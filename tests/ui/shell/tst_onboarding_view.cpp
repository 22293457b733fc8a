/*
 * Loads the onboarding QML into a ViewHarness at one fixed window size and judges what appears
 * there: which controls show, where they end, how lines break and what the harness reports as
 * faults. Tests change the state through the harness's store and move between steps through the
 * OnboardingPresentation that the loaded root exposes, or by emitting a button's clicked signal.
 * Whatever decides the first picture, such as the tray, the dialogs or the starting step, has to
 * be set before the view loads. After a step or store change, animations are settled before the
 * view is examined.
 */
#include "model/zavik_localizer.h"
#include "ui/shell/onboarding_presentation.h"
#include "ui/shell/system_dialogs_singleton.h"
#include "ui/support_fake_system_dialogs.h"
#include "ui/support_item_lookup.h"
#include "ui/support_scoped_desktop_tray.h"
#include "ui/support_view_harness.h"

#include <QQuickItem>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

// Needed so that a ZavikLanguage can travel in a QVariant, which is how addColumn and QFETCH carry
// the language column.
Q_DECLARE_METATYPE(ZavikLanguage)

namespace {

// Shared by every load here, and its height is the limit welcomeFitsTheWindow measures against.
const QSize windowSize(720, 560);
// The least room under the welcome step's button.
constexpr qreal minimumBottomMargin = 16;

// The count must lie between 0 and 6, because names is indexed without a check. The count takes
// names from the front, so folders(2) gives Downloads and Desktop, while folders(6) also brings in
// a long name and a Japanese one.
QList<MonitoredFolder> folders(int count)
{
    const QStringList names{QStringLiteral("Downloads"), QStringLiteral("Desktop"), QStringLiteral("Documents"),
                            QStringLiteral("Projekte und Rechnungen 2026"), QStringLiteral("写真"),
                            QStringLiteral("Music")};
    QList<MonitoredFolder> made;
    for (int index = 0; index < count; ++index) {
        MonitoredFolder folder;
        folder.url = QUrl::fromLocalFile(QStringLiteral("/home/mira/") + names[index]);
        made.append(folder);
    }
    return made;
}

} // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name ending in
// _data, whose rows it repeats the test for. Renaming one of a pair without the other breaks that
// link.
class TestOnboardingView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every data row, not just once per class, so the warning check is
    // set up again for each row.
    void init() { ViewHarness::failOnAnyWarning(); }

    void steps_data()
    {
        QTest::addColumn<ViewLook>("look");
        for (const ViewLook &look : reviewedLooks())
            QTest::newRow(qPrintable(look.suffix())) << look;
    }

    // Every step in every look: without and with access, with 0, 2 and 6 folders. Nothing clipped and
    // every control reached by Tab.
    void steps()
    {
        QFETCH(ViewLook, look);
        ViewHarness view(look);
        ZavikStore &store = view.store();
        // Both values are fixed before loading, so the walk starts from a known state: the
        // permission step opens with its hint, and the first folders picture is the empty one.
        store.setHasFullDiskAccess(false);
        store.setFolders({});
        QQuickItem *root = view.loadModuleFile(QStringLiteral("ZavikPermissionOnboarding.qml"), windowSize);
        QVERIFY(root);
        auto *flow = root->property("presentation").value<OnboardingPresentation *>();
        QVERIFY(!find(root, "onboardingBack")->isVisible());
        // QVERIFY2 returns from this lambda only. A fault marks the test as failed, yet the walk
        // goes on to the later states, and the state name in the message tells which picture was
        // at fault.
        const auto shoot = [&](const QString &state) {
            view.screenshot(QStringLiteral("onboarding"), state);
            const QStringList faults = view.userFacingFaults();
            QVERIFY2(faults.isEmpty(), qPrintable(state + QStringLiteral(": ") + faults.join(u" | ")));
        };
        shoot(QStringLiteral("welcome"));

        flow->goForward();
        view.settleAnimations();
        QVERIFY(find(root, "onboardingBack")->isVisible());
        QVERIFY(find(root, "permissionHint")->isVisible());
        QVERIFY(!find(root, "primaryButton")->isVisible());
        shoot(QStringLiteral("permission-no-access"));
        // The flag flips while the step is open. The hint must give way to the primary button on
        // the live view, without a reload.
        store.setHasFullDiskAccess(true);
        view.settleAnimations();
        QVERIFY(!find(root, "permissionHint")->isVisible());
        QVERIFY(find(root, "primaryButton")->isVisible());
        shoot(QStringLiteral("permission-access"));

        // This moves on only because access was granted above; without it the presentation stays
        // on the permission step.
        flow->goForward();
        view.settleAnimations();
        shoot(QStringLiteral("folders-0"));
        store.setFolders(folders(2));
        view.settleAnimations();
        shoot(QStringLiteral("folders-2"));
        // The presentation lists at most four folders, so six goes past that limit while two stays
        // below it.
        store.setFolders(folders(6));
        view.settleAnimations();
        shoot(QStringLiteral("folders-6"));

        flow->goForward();
        view.settleAnimations();
        shoot(QStringLiteral("completion"));
        QCOMPARE(view.networkRequests(), 0);
    }

    void completionWithoutATray_data() { steps_data(); }

    // Where no tray shows Zavik, the last step names the window's button and the launcher instead, whole in
    // every look.
    void completionWithoutATray()
    {
        QFETCH(ViewLook, look);
        // Declared before the harness, so the tray's absence is in force when the view loads, and
        // the object outlives the view.
        ScopedDesktopTray tray(false);
        ViewHarness view(look);
        // Starting at the last step avoids the walk through the permission step, so the store
        // needs no access flag here.
        QQuickItem *root =
            view.loadModuleFile(QStringLiteral("ZavikPermissionOnboarding.qml"), windowSize,
                                {{QStringLiteral("initialStep"), int(OnboardingPresentation::Completion)}});
        QVERIFY(root);
        QQuickItem *pill = find(root, "menuBarPill");
        QVERIFY(pill->isVisible());
        // Searches the item tree depth first for an exact text. An item under a hidden parent
        // reports itself as invisible, so hidden text doesn't count as shown. It is a
        // std::function because a plain lambda can't call itself by name.
        const std::function<bool(QQuickItem *, const QString &)> shows = [&shows](QQuickItem *item,
                                                                                  const QString &text) {
            if (item->isVisible() && item->property("text").toString() == text) return true;
            const QList<QQuickItem *> children = item->childItems();
            return std::ranges::any_of(children, [&](QQuickItem *child) { return shows(child, text); });
        };
        const auto phrase = [&look](const char16_t *source) {
            return ZavikLocalizer::phrase(QString::fromUtf16(source), look.language);
        };
        QVERIFY(shows(pill, phrase(u"关闭窗口后，可从应用启动器再次打开 Zavik")));
        QVERIFY(shows(root, phrase(u"今后可以用窗口左上角的按钮快速暂停整理、撤销操作或退出 Zavik。")));
        view.screenshot(QStringLiteral("onboarding"), QStringLiteral("completion-no-tray"));
        const QStringList faults = view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
    }

    void welcomeFitsTheWindow_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        // Rows come from the enum itself, so a language added later is tested without a change
        // here. The system entry is skipped because it stands for no language of its own.
        for (const ZavikLanguage language : zavik::allCases<ZavikLanguage>())
            if (language != ZavikLanguage::system) QTest::newRow(qPrintable(zavik::rawValue(language))) << language;
    }

    // The welcome step shows its button whole, clear of the window's bottom edge, in every language: the
    // step does not scroll, and nothing hints that it could.
    void welcomeFitsTheWindow()
    {
        QFETCH(ZavikLanguage, language);
        ViewHarness view({false, language, false});
        QQuickItem *root = view.loadModuleFile(QStringLiteral("ZavikPermissionOnboarding.qml"), windowSize);
        QVERIFY(root);
        QQuickItem *button = find(root, "primaryButton");
        // Maps the button's lower edge into scene coordinates, where it can be compared with the
        // window. With a height of 560 and a margin of 16, a button ending at 544 passes and one
        // ending at 545 fails.
        const qreal bottom = button->mapToScene(QPointF(0, button->height())).y();
        QVERIFY2(bottom <= windowSize.height() - minimumBottomMargin,
                 qPrintable(QStringLiteral("the button ends at %1").arg(bottom)));
    }

    // On no step is a Japanese word broken across two lines ("一時停 / 止", "内容 / が"), nor does a wrapped
    // line leave one word alone on the last line ("… when you sign / in.", "…開けま / す").
    void wordsStayWhole_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<bool>("trayShown");
        for (const ZavikLanguage language : {ZavikLanguage::japanese, ZavikLanguage::german, ZavikLanguage::english}) {
            const QString name = localeIdentifier(language);
            QTest::addRow("%s, tray", qPrintable(name)) << language << true;
            QTest::addRow("%s, no tray", qPrintable(name)) << language << false;
        }
    }

    void wordsStayWhole()
    {
        QFETCH(ZavikLanguage, language);
        QFETCH(bool, trayShown);
        ScopedDesktopTray tray(trayShown);
        ViewHarness view({false, language, false});
        QQuickItem *root = view.loadModuleFile(QStringLiteral("ZavikPermissionOnboarding.qml"), windowSize);
        QVERIFY(root);
        auto *flow = root->property("presentation").value<OnboardingPresentation *>();
        // Without access the second goForward would stay on the permission step, and the loop
        // would check that step again instead of the two after it.
        view.store().setHasFullDiskAccess(true);
        // Step 0 is the one the view opens on, so goForward is skipped there. The last picture
        // without a tray is named words-step3-no-tray.
        for (int step = 0; step < 4; ++step) {
            if (step > 0) flow->goForward();
            view.settleAnimations();
            view.screenshot(QStringLiteral("onboarding"), QStringLiteral("words-step%1%2")
                                                              .arg(step)
                                                              .arg(trayShown ? QString() : QStringLiteral("-no-tray")));
            const QStringList faults = view.wordBreakFaults();
            QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("step %1: ").arg(step) + faults.join(u" | ")));
        }
    }

    // The add row opens one chooser that takes several folders; each chosen folder is watched, and a
    // cancelled chooser adds nothing.
    void severalFoldersFromOneChooser()
    {
        FakeSystemDialogs dialogs;
        dialogs.choosesSeveralFolders = true;
        SystemDialogsSingleton::setInstance(&dialogs);
        // Locals are destroyed in reverse order: first the view, then this guard clears the
        // singleton, and last the fake dialogs go. The singleton is thus not left pointing at a
        // dead object.
        const auto unset = qScopeGuard([] { SystemDialogsSingleton::setInstance(nullptr); });
        ViewHarness view;
        ZavikStore &store = view.store();
        store.setFolders({});
        QTemporaryDir home;
        const QDir chosen(home.path());
        chosen.mkpath(QStringLiteral("Inbox"));
        chosen.mkpath(QStringLiteral("Scans"));
        QQuickItem *root = view.loadModuleFile(QStringLiteral("ZavikPermissionOnboarding.qml"), windowSize,
                                               {{QStringLiteral("initialStep"), int(OnboardingPresentation::Folders)}});
        QVERIFY(root);

        // Emits the signal directly instead of sending a mouse event, so the button's position
        // doesn't matter.
        QMetaObject::invokeMethod(find(root, "addFolder"), "clicked");
        QCOMPARE(dialogs.waitingFolderChoosers(), 1);
        QCOMPARE(dialogs.asked.last().request.acceptLabel, QStringLiteral("Add"));
        dialogs.answerFolders(
            QStringList{chosen.filePath(QStringLiteral("Inbox")), chosen.filePath(QStringLiteral("Scans"))});
        // Waits for the answer to reach the store. The size is checked first because at(0) and
        // at(1) need both entries.
        QTRY_COMPARE(store.folders().size(), 2);
        QCOMPARE(store.folders().at(0).url, QUrl::fromLocalFile(chosen.filePath(QStringLiteral("Inbox"))));
        QCOMPARE(store.folders().at(1).url, QUrl::fromLocalFile(chosen.filePath(QStringLiteral("Scans"))));

        QMetaObject::invokeMethod(find(root, "addFolder"), "clicked");
        dialogs.answerFolders(std::nullopt);
        // Delivers what the cancelled answer may have queued, so that a folder added late would
        // still be counted below.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(store.folders().size(), 2);
    }

    // The host starts a finished onboarding on the permission step; "进入" hands over to the host.
    void hostStartAndHandOver()
    {
        ViewHarness view;
        view.store().setHasFullDiskAccess(true);
        QQuickItem *root = view.loadModuleFile(QStringLiteral("ZavikPermissionOnboarding.qml"), windowSize,
                                               {{QStringLiteral("initialStep"), int(OnboardingPresentation::Permission)}});
        QVERIFY(root);
        auto *flow = root->property("presentation").value<OnboardingPresentation *>();
        QCOMPARE(flow->progress(), 0.5);
        // The string form of the signal is needed because continueRequested belongs to the QML
        // root and QQuickItem has no such C++ member.
        QSignalSpy continued(root, SIGNAL(continueRequested()));
        QQuickItem *primary = find(root, "primaryButton");
        // From the permission step two clicks lead through the folders to the completion step
        // without telling the host. Only the third click, made on the last step, emits
        // continueRequested.
        QMetaObject::invokeMethod(primary, "clicked");
        QMetaObject::invokeMethod(primary, "clicked");
        QCOMPARE(flow->step(), int(OnboardingPresentation::Completion));
        QCOMPARE(continued.size(), 0);
        QMetaObject::invokeMethod(primary, "clicked");
        QCOMPARE(continued.size(), 1);
    }
};

// Supplies main for this class. The moc file is included after it because a class with Q_OBJECT
// defined in a .cpp file needs its generated code in the same unit.
ZAVIK_VIEW_TEST_MAIN(TestOnboardingView)
#include "tst_onboarding_view.moc"
