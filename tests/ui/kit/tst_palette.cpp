/*
 * Checks the palette table, the colours and transparency that ZavikColorScheme settles on, and how
 * ZavikPalette follows it. The table tests call paletteColor directly. The desktop tests start a
 * private D-Bus daemon, put a fake settings portal on one connection and hand the scheme another,
 * so a setting travels over a real bus to the scheme and from there to the palette. Portal and
 * scheme share the test's thread, so answers flow only while the event loop runs, which the QTRY
 * macros see to. The renderer test uses no bus and varies only process-wide renderer choices and
 * environment variables, which it takes back after each row.
 */
#include "ui/kit/color_scheme.h"
#include "ui/kit/palette.h"
#include "ui/kit/palette_table.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QPalette>
#include <QProcess>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Both arguments run from 0 to 1: grey(0, 0.1) is black at a tenth opacity. The casts are there
// because fromRgbF takes floats.
QColor grey(double white, double alpha)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}

// The desktop settings portal as far as the colour scheme reads it.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // A missing key is answered with an error, which is not the same as a key stored as 0: the
    // first means the setting is unknown, the second that it is known and states no preference.
    QHash<QString, uint> values; // by key of org.freedesktop.appearance

public Q_SLOTS:
    // The slot's name is the D-Bus method name, since the object is registered with
    // ExportAllSlots, and the interface comes from the class info above. After sendErrorReply the
    // returned empty variant is not sent; it only satisfies the signature.
    QDBusVariant Read(const QString &settingsNamespace, const QString &key)
    {
        if (settingsNamespace != QLatin1String("org.freedesktop.appearance") || !values.contains(key)) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such setting"));
            return {};
        }
        // Read answers a variant inside a variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(values.value(key))));
    }
};

// A bus of the test's own, so no desktop's portal answers, with a fake portal on one connection and the
// application on another.
struct PrivateBus {
    QProcess daemon;
    QString address;
    // Every name handed to connect, so that the destructor can close them all.
    QList<QString> connections;
    FakePortal portal;
    QDBusConnection portalSide{QString()};

    // Connection names are global to the process, and connectToBus returns an existing connection
    // when the name is taken. Each data row reuses "portal" and "app", so without the clean-up in
    // the destructor a later row would get a connection to a daemon already killed.
    QDBusConnection connect(const QString &name)
    {
        connections.append(name);
        return QDBusConnection::connectToBus(address, name);
    }

    // --nofork keeps the daemon as this process's child, so that kill reaches it, and
    // --print-address=1 makes it write its address to standard output, where readLine picks it up.
    // If it fails to start or prints nothing within ten seconds, address stays empty; tests check
    // that before they connect.
    PrivateBus()
    {
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address=1")});
        if (daemon.waitForStarted(10000) && daemon.waitForReadyRead(10000))
            address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    // Puts the portal on the bus with the given appearance settings.
    bool startPortal(const QHash<QString, uint> &values)
    {
        portal.values = values;
        // The object is registered before the service name is claimed, so a client that finds the
        // name also finds the object behind it.
        portalSide = connect(QStringLiteral("portal"));
        return portalSide.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                         QDBusConnection::ExportAllSlots)
            && portalSide.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    // Connections are closed while the daemon still runs, and waitForFinished reaps it before the
    // QProcess is destroyed. A scheme using one of these connections should be declared after the
    // bus, so that it goes first.
    ~PrivateBus()
    {
        for (const QString &name : connections)
            QDBusConnection::disconnectFromBus(name);
        daemon.kill();
        daemon.waitForFinished();
    }
};

} // namespace

// The palette's light and dark values, the appearance rule, and following the desktop's scheme.
class TestPalette : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entries_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");

        const QColor accent = QColor::fromRgbF(0.282f, 0.698f, 0.576f, 1.0f);
        // The entry travels as an int to match its column, and entries() casts it back; the
        // entry's name becomes the row's name in the test output.
        const auto row = [](PaletteEntry entry, QColor light, QColor dark) {
            QTest::newRow(paletteEntryName(entry)) << int(entry) << light << dark;
        };
        row(PaletteEntry::zavikBackgroundBase, grey(0.975, 0.94), grey(0.03, 0.98));
        row(PaletteEntry::zavikTopWash, grey(1, 0.34), grey(1, 0.045));
        row(PaletteEntry::zavikPanel, grey(0.965, 0.92), grey(1, 0.082));
        row(PaletteEntry::zavikModalPanel, grey(0.975, 1), grey(0.105, 1));
        row(PaletteEntry::zavikInsetPanel, grey(1, 0.3), grey(1, 0.07));
        row(PaletteEntry::zavikPanelStroke, grey(0, 0.1), grey(1, 0.115));
        row(PaletteEntry::zavikControlFill, grey(1, 0.66), grey(1, 0.095));
        row(PaletteEntry::zavikSelectedFill, QColor::fromRgbF(0.282f, 0.698f, 0.576f, 0.94f),
            QColor::fromRgbF(0.282f, 0.698f, 0.576f, 0.94f));
        row(PaletteEntry::zavikSelectedText, grey(1, 1), grey(1, 0.96));
        row(PaletteEntry::zavikInvertedPillFill, grey(0.06, 0.96), grey(1, 0.96));
        row(PaletteEntry::zavikInvertedPillText, grey(1, 0.96), grey(0, 0.92));
        row(PaletteEntry::zavikInvertedPillShadow, grey(0, 0.18), grey(0, 0.12));
        row(PaletteEntry::zavikSecondaryText, grey(0, 0.68), grey(1, 0.68));
        row(PaletteEntry::zavikSubtleText, grey(0, 0.56), grey(1, 0.58));
        row(PaletteEntry::zavikFaintText, grey(0, 0.42), grey(1, 0.42));
        row(PaletteEntry::zavikShadow, grey(0, 0.12), grey(0, 0.54));
        row(PaletteEntry::zavikAccent, accent, accent);
        row(PaletteEntry::zavikSuccess, accent, accent);
        row(PaletteEntry::zavikWarning, QColor::fromRgbF(0.643f, 0.456f, 0.129f), QColor::fromRgbF(0.918f, 0.71f, 0.298f));
        row(PaletteEntry::zavikDanger, QColor::fromRgbF(0.761f, 0.231f, 0.227f), QColor::fromRgbF(0.851f, 0.325f, 0.31f));
        row(PaletteEntry::zavikZoneBackground, grey(0.955, 0.76), grey(1, 0.046));
        row(PaletteEntry::zavikHairline, grey(0, 0.075), grey(1, 0.09));
        row(PaletteEntry::zavikAccentText, accent, accent);
    }

    void entries()
    {
        QFETCH(int, entry);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        const auto e = PaletteEntry(entry);
        QCOMPARE(paletteColor(e, Appearance::light), light);
        QCOMPARE(paletteColor(e, Appearance::dark), dark);
        // High contrast changes no colour in the table: its two appearances must give the plain
        // light and dark values.
        QCOMPARE(paletteColor(e, Appearance::highContrastLight), light);
        QCOMPARE(paletteColor(e, Appearance::highContrastDark), dark);
        QCOMPARE(paletteColor(e, Appearance(42)), light); // an appearance nobody knows draws light
    }

    void paletteObject()
    {
        ZavikPalette palette;
        // Counts the properties whose names start with "zavik" through the meta object, so a table
        // entry added without a matching property, or the reverse, fails here.
        int entries = 0;
        for (int i = 0; i < palette.metaObject()->propertyCount(); ++i)
            entries += QByteArray(palette.metaObject()->property(i).name()).startsWith("zavik");
        QCOMPARE(entries, paletteEntryCount);
        QCOMPARE(palette.zavikAccent(), palette.zavikSuccess());
        QCOMPARE(palette.zavikAccent(), palette.zavikAccentText());
        // fade multiplies the entry's own alpha: 0.66 × 0.44
        QCOMPARE(qRound(faded(paletteColor(PaletteEntry::zavikControlFill, Appearance::light), 0.44).alphaF() * 1000), 290);
        QCOMPARE(palette.fade(QColor(10, 20, 30, 200), 0.5).alpha(), 100);
    }

    void followsPortal_data()
    {
        QTest::addColumn<int>("portalScheme"); // -1: the portal does not know the setting
        QTest::addColumn<bool>("paletteDark");
        QTest::addColumn<bool>("dark");

        // In the first two rows the application palette says the opposite of the portal, so they
        // pass only if the portal wins. The last three show the palette deciding when the portal
        // gives no preference or no answer.
        QTest::newRow("prefers dark") << 1 << false << true;
        QTest::newRow("prefers light over a dark palette") << 2 << true << false;
        QTest::newRow("no preference, light palette") << 0 << false << false;
        QTest::newRow("no preference, dark palette") << 0 << true << true;
        QTest::newRow("no setting, dark palette") << -1 << true << true;
    }

    void followsPortal()
    {
        QFETCH(int, portalScheme);
        QFETCH(bool, paletteDark);
        QFETCH(bool, dark);

        PrivateBus bus;
        QVERIFY2(!bus.address.isEmpty(), "dbus-daemon did not start");
        // QPalette derives its other colours from this one button colour, so 30 gives a dark
        // palette and 240 a light one. It is set before the scheme is built.
        QGuiApplication::setPalette(QPalette(paletteDark ? QColor(30, 30, 30) : QColor(240, 240, 240)));

        QHash<QString, uint> settings;
        // For -1 the key is left out, and Read answers NotFound.
        if (portalScheme >= 0)
            settings.insert(QStringLiteral("color-scheme"), uint(portalScheme));
        QVERIFY(bus.startPortal(settings));

        QDBusConnection appSide = bus.connect(QStringLiteral("app"));
        // A value inherited from the environment would otherwise decide the scheme in the portal's
        // place.
        qunsetenv("ZAVIK_COLOR_SCHEME");
        ZavikColorScheme scheme(appSide);
        // The reads are asynchronous: wait for the answers (or refusals) to arrive.
        QTRY_VERIFY(!scheme.isReadingPortal());
        QCOMPARE(scheme.dark(), dark);

        // A change of the setting recolours the palette once.
        ZavikPalette palette(scheme);
        // Attached once the first reads are over, so it counts only what the signal below causes.
        QSignalSpy recoloured(&palette, &ZavikPalette::changed);
        QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        // Sends the opposite preference: a dark row gets 2 (light), a light one gets 1 (dark). The
        // portal's stored values stay as they were, so the new scheme can come only from the
        // signal's own argument; reading the setting again would return the old one.
        changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
                << QVariant::fromValue(QDBusVariant(uint(dark ? 2 : 1)));
        // The subscription went to the bus before the reads, and the bus answers in order: it is in place.
        QVERIFY(bus.portalSide.send(changed));
        QTRY_COMPARE(scheme.dark(), !dark);
        QCOMPARE(recoloured.size(), 1);
        QCOMPARE(palette.zavikModalPanel(),
                 paletteColor(PaletteEntry::zavikModalPanel, dark ? Appearance::light : Appearance::dark));
    }

    void highContrastReducesTransparency()
    {
        PrivateBus bus;
        QVERIFY(!bus.address.isEmpty());
        QVERIFY(bus.startPortal({{QStringLiteral("color-scheme"), 1}, {QStringLiteral("contrast"), 1}}));
        ZavikColorScheme scheme(bus.connect(QStringLiteral("app")));
        QTRY_VERIFY(scheme.reduceTransparency());
        QCOMPARE(scheme.appearance(), Appearance::highContrastDark);
        QVERIFY(scheme.dark());
        // Both portal settings are still 1, so the two false results below come from force alone.
        scheme.force(false, false); // what ZAVIK_COLOR_SCHEME and ZAVIK_REDUCE_TRANSPARENCY do
        QVERIFY(!scheme.dark());
        QVERIFY(!scheme.reduceTransparency());
    }

    void softwareRendererFlattensMaterials_data()
    {
        // A row picks the renderer either in code (chosenByProgram) or through one environment
        // variable; an empty variable name means none is set.
        QTest::addColumn<bool>("chosenByProgram");
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("flattened");
        QTest::newRow("hardware renderer") << false << QByteArray() << QByteArray() << false;
        QTest::newRow("chosen by the program") << true << QByteArray() << QByteArray() << true;
        QTest::newRow("QT_QUICK_BACKEND=software")
            << false << QByteArray("QT_QUICK_BACKEND") << QByteArray("software") << true;
        QTest::newRow("QT_QUICK_BACKEND=softwarecontext")
            << false << QByteArray("QT_QUICK_BACKEND") << QByteArray("softwarecontext") << true;
        QTest::newRow("QMLSCENE_DEVICE=software")
            << false << QByteArray("QMLSCENE_DEVICE") << QByteArray("software") << true;
        QTest::newRow("QT_QUICK_BACKEND=rhi") << false << QByteArray("QT_QUICK_BACKEND") << QByteArray("rhi") << false;
    }

    // The software renderer blurs nothing behind a surface, so its materials are the opaque ones of reduced
    // transparency; a hardware one keeps them translucent. ZAVIK_REDUCE_TRANSPARENCY=0 still wins.
    void softwareRendererFlattensMaterials()
    {
        QFETCH(bool, chosenByProgram);
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(bool, flattened);
        // No window exists in this test, so the choice of renderer is still open and can be taken back.
        QVERIFY(QGuiApplication::topLevelWindows().isEmpty());
        qunsetenv("ZAVIK_REDUCE_TRANSPARENCY");
        if (chosenByProgram) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        if (!variable.isEmpty()) qputenv(variable.constData(), value);
        // A failing QCOMPARE or QVERIFY returns from the function at once, so the clean-up sits in
        // a guard that runs on every way out. Otherwise one row's renderer would leak into the
        // next.
        const auto restore = qScopeGuard([&] {
            QQuickWindow::setSceneGraphBackend(QString());
            if (!variable.isEmpty()) qunsetenv(variable.constData());
            qunsetenv("ZAVIK_REDUCE_TRANSPARENCY");
        });
        // No connection was ever opened under this name, so no portal can ask for high contrast
        // and the first result rests on the renderer.
        const QDBusConnection noBus(QStringLiteral("no bus"));
        QCOMPARE(ZavikColorScheme(noBus).reduceTransparency(), flattened);
        // Each check builds a new scheme, the second with the variable already in place. The rows
        // that expect flattening show the override at work; in the others the answer is false both
        // times.
        qputenv("ZAVIK_REDUCE_TRANSPARENCY", "0");
        QVERIFY(!ZavikColorScheme(noBus).reduceTransparency());
    }
};

// The application object exists before the first slot runs, which the event loop and the bus
// connections need.
QTEST_MAIN(TestPalette)
#include "tst_palette.moc"
