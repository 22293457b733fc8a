#include "store/support_store_fixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <array>

using namespace zavik;

namespace {

// A text the store holds for a view, with the signal that tells the view to read it again.
struct HeldText {
    const char *name;
    QString (*read)(const ZavikStore &store);
    void (ZavikStore::*changed)();
};

const std::array heldTexts{
    HeldText{"the status line of start-up", [](const ZavikStore &s) { return s.statusMessage(); },
             &ZavikStore::statusMessageChanged},
    HeldText{"the login item's state", [](const ZavikStore &s) { return s.launchAtLoginStatusMessage(); },
             &ZavikStore::launchAtLoginStatusMessageChanged},
    HeldText{"the login item's detail", [](const ZavikStore &s) { return s.launchAtLoginDetailMessage(); },
             &ZavikStore::launchAtLoginDetailMessageChanged},
    HeldText{"the keep-alive agent's state", [](const ZavikStore &s) { return s.keepAliveStatusMessage(); },
             &ZavikStore::keepAliveStatusMessageChanged},
    HeldText{"the keep-alive agent's detail", [](const ZavikStore &s) { return s.keepAliveDetailMessage(); },
             &ZavikStore::keepAliveDetailMessageChanged},
    HeldText{"a refused sync code", [](const ZavikStore &s) { return s.ruleSyncCodeError(); },
             &ZavikStore::ruleSyncCodeErrorChanged},
};

// A store started in `language` as at a first launch, its queued start-up steps done, and a mistyped sync
// code refused.
void startIn(StoreFixture &fixture, ZavikLanguage language)
{
    fixture.store->setAppLanguage(language);
    fixture.store->startUp();
    QCoreApplication::sendPostedEvents();
    fixture.store->enterRuleSyncCode(QStringLiteral("ABCD-EFGH"));
}

} // namespace

class TestStoreLanguage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void heldTextsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("text");
        for (int i = 0; i < int(heldTexts.size()); ++i)
            QTest::newRow(heldTexts[std::size_t(i)].name) << i;
    }

    // Chosen in Settings, a language reaches every text the store holds for a view at once, as a store
    // started in that language holds it, and the view is told; not only after a restart.
    void heldTextsFollowTheLanguage()
    {
        QFETCH(int, text);
        const HeldText &held = heldTexts[std::size_t(text)];
        StoreFixture startedInFrench;
        startIn(startedInFrench, ZavikLanguage::french);
        StoreFixture switched;
        startIn(switched, ZavikLanguage::german);
        const QString german = held.read(*switched.store);
        QSignalSpy told(switched.store.get(), held.changed);

        switched.store->setAppLanguage(ZavikLanguage::french);

        QVERIFY2(german != held.read(*startedInFrench.store), "the same in German and French: nothing to tell");
        QCOMPARE(held.read(*switched.store), held.read(*startedInFrench.store));
        QVERIFY(!told.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStoreLanguage)
#include "tst_store_language.moc"
