#include "store/support_store_fixture.h"
#include "ui/editor/source_application_selection.h"
#include "ui/editor/source_application_suggestions.h"
#include "ui/shell/system_dialogs_singleton.h"
#include "ui/support_fake_discovery.h"
#include "ui/support_fake_system_dialogs.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QStringList chipStates(const SourceApplicationSuggestions &strip)
{
    QStringList states;
    for (const QVariant &chip : strip.chips()) {
        const QVariantMap map = chip.toMap();
        states.append(map.value(u"title"_s).toString() + (map.value(u"isSelected"_s).toBool() ? u" ✓"_s : QString()));
    }
    return states;
}

} // namespace

class TestSourceApplicationSuggestions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Names are read as the engine splits them, compared ignoring case; a name already there is never
    // removed, and adding one rewrites the value in canonical form.
    void selection_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isSelected");
        QTest::addColumn<std::optional<QString>>("written");

        QTest::newRow("empty") << QString() << u"Shottr"_s << false << std::optional(u"Shottr"_s);
        QTest::newRow("another case is the same name")
            << u"cleanshot x"_s << u"CleanShot X"_s << true << std::optional<QString>();
        QTest::newRow("appended after the name as written")
            << u"cleanshot x"_s << u"Xnip"_s << false << std::optional(u"cleanshot x, Xnip"_s);
        QTest::newRow("any separator, canonical join") << u"CleanShot X；Xnip|Shottr"_s << u"Preview"_s << false
                                                       << std::optional(u"CleanShot X, Xnip, Shottr, Preview"_s);
        QTest::newRow("each separated name counts")
            << u"CleanShot X；Xnip|Shottr"_s << u"shottr"_s << true << std::optional<QString>();
        QTest::newRow("spaces only are no name") << u"   "_s << u"Xnip"_s << false << std::optional(u"Xnip"_s);
    }
    void selection()
    {
        QFETCH(QString, selection);
        QFETCH(QString, name);
        QFETCH(bool, isSelected);
        QFETCH(std::optional<QString>, written);
        QCOMPARE(sourceApplicationIsSelected(selection, name), isSelected);
        QCOMPARE(sourceApplicationSelecting(selection, name), written);
    }

    // The chips, the label with the whole value, and the system tool's chip in the user's language.
    void chipsAndLabel()
    {
        StoreFixture fixture;
        fixture.store->setAppLanguage(ZavikLanguage::english);
        SourceApplicationSuggestions strip;
        strip.setStore(fixture.store.get());
        // The Linux desktops' screenshot programs, then the system's screenshots.
        QCOMPARE(chipStates(strip),
                 (QStringList{u"GNOME Screenshot"_s, u"Spectacle"_s, u"Flameshot"_s, u"System Screenshot"_s}));
        QCOMPARE(strip.menuLabel(), u"Choose App"_s);

        strip.setSelection(u"spectacle；Xnip|Flameshot"_s);
        QCOMPARE(chipStates(strip),
                 (QStringList{u"GNOME Screenshot"_s, u"Spectacle ✓"_s, u"Flameshot ✓"_s, u"System Screenshot"_s}));
        QCOMPARE(strip.menuLabel(), u"Current: spectacle；Xnip|Flameshot"_s);

        fixture.store->setAppLanguage(ZavikLanguage::simplifiedChinese);
        strip.setSelection(u"  "_s);
        QCOMPARE(strip.menuLabel(), u"当前：  "_s);
        QSignalSpy edited(&strip, &SourceApplicationSuggestions::selectionEdited);
        strip.select(chipStates(strip).last());
        QCOMPARE(edited.takeFirst().first().toString(), u"系统截图"_s);
        strip.setSelection(u"系统截图"_s);
        strip.select(u"系统截图"_s);
        QVERIFY(edited.isEmpty());
    }

    // Discovery runs while the list is empty: again after nothing was found, never after something was,
    // never twice at once; the result is cut to the menu's 80 entries.
    void discoveryRunsWhileTheListIsEmpty()
    {
        FakeDiscovery discovery;
        SourceApplicationSuggestions strip;
        strip.discoverIfNeeded();
        strip.discoverIfNeeded();
        QCOMPARE(discovery.asked, 1);
        QCOMPARE(discovery.limit, 80);
        QVERIFY(strip.isDiscovering());
        discovery.answer({});
        QTRY_VERIFY(!strip.isDiscovering());

        strip.discoverIfNeeded();
        QCOMPARE(discovery.asked, 2);
        QStringList many;
        for (int n = 0; n < 85; ++n)
            many.append(u"App %1"_s.arg(n));
        discovery.answer(many);
        QTRY_COMPARE(strip.installedApplications().size(), 80);
        strip.discoverIfNeeded();
        QCOMPARE(discovery.asked, 2);
    }

    // A strip removed while its search runs drops the answer; nothing else holds on to it.
    void anAnswerAfterTheStripIsGoneIsDropped()
    {
        FakeDiscovery discovery;
        auto strip = std::make_unique<SourceApplicationSuggestions>();
        strip->discoverIfNeeded();
        strip.reset();
        discovery.answer({u"Late"_s});
        QCoreApplication::processEvents();
        QCOMPARE(discovery.asked, 1);
    }

    // The dialog asks for a desktop entry; the chosen file is named and selected, a cancel does nothing.
    void choosingAnotherApplication()
    {
        QTemporaryDir dir;
        const QString chosen = dir.path() + u"/org.example.Preview.desktop"_s;
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Preview\n");
        file.close();

        // The dialog starts in the first system applications folder that exists.
        QVERIFY(QDir(dir.path()).mkpath(u"share/applications"_s));
        qputenv("XDG_DATA_DIRS", (dir.path() + u"/missing:"_s + dir.path() + u"/share"_s).toUtf8());

        FakeSystemDialogs dialogs;
        SystemDialogsSingleton::setInstance(&dialogs);
        SourceApplicationSuggestions strip;
        strip.setSelection(u"Xnip"_s);
        QSignalSpy edited(&strip, &SourceApplicationSuggestions::selectionEdited);

        strip.chooseApplication();
        QCOMPARE(dialogs.asked.size(), 1);
        QCOMPARE(dialogs.asked.first().kind, SystemDialogs::Kind::openFile);
        QCOMPARE(dialogs.asked.first().request.nameFilters, QStringList{u"*.desktop"_s});
        QCOMPARE(dialogs.asked.first().request.startFolder, QUrl::fromLocalFile(dir.path() + u"/share/applications"_s));
        dialogs.cancel();
        QCoreApplication::processEvents();
        QVERIFY(edited.isEmpty());

        strip.chooseApplication();
        dialogs.answer(chosen);
        QTRY_COMPARE(edited.size(), 1);
        QCOMPARE(edited.first().first().toString(), u"Xnip, Preview"_s);
        SystemDialogsSingleton::setInstance(nullptr);
        qunsetenv("XDG_DATA_DIRS");
    }
};

QTEST_GUILESS_MAIN(TestSourceApplicationSuggestions)
#include "tst_source_application_suggestions.moc"
