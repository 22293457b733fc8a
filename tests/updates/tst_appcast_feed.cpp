/*
 * Checks two layers of the feed code: the parser, on documents built in memory, and the fetch,
 * against a loopback server. Each slot ending in _data fills a table, and Qt Test runs the slot of
 * the same name once per row. feed() builds the document and candidate() the expected item, and
 * both paths end in the same Candidate type, where an empty optional means that nothing is
 * offered, which is a success and not an error. The fetch reports through a callback, so those
 * tests wait on the event loop, except where the refusal comes before any request.
 */
#include "support_loopback_http_server.h"
#include "updates/appcast_feed_check.h"

#include <QNetworkAccessManager>
#include <QtTest>

using Candidate = std::optional<ZavikAppcastUpdateCandidate>;
// QFETCH takes a column out by its metatype, so the optional has to be known as one before a table
// can hold it.
Q_DECLARE_METATYPE(Candidate)

namespace {

// Puts the items into a channel that has a title of its own, so a parser that takes titles from
// outside an item would show "Zavik 9". The root declares the prefix x because the row with a
// prefixed element is not well-formed without it.
QByteArray feed(const QByteArray &items)
{
    return "<?xml version=\"1.0\"?>\n<rss xmlns:x=\"urn:x\"><channel><title>Zavik 9</title>" + items +
           "</channel></rss>";
}

Candidate candidate(const QString &version, qint64 build)
{
    return ZavikAppcastUpdateCandidate{version, build};
}

} // namespace

class TestAppcastFeed : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesTheNewestItem_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<Candidate>("expected");

        QTest::newRow("one item") << feed("<item><title>Version 1.5</title><version>150</version>"
                                          "<shortVersionString>1.5</shortVersionString></item>")
                                  << candidate("1.5", 150);
        // A build must be one whole number. Both items are skipped, and a feed with nothing left
        // gives an empty candidate, not an error.
        QTest::newRow("dotted and empty builds skipped")
            << feed("<item><version>1.2.3</version></item><item><version></version></item>") << Candidate{};
        // The shown version falls back to the parsed number and not to the text, so "+42" becomes
        // "42".
        QTest::newRow("signed build") << feed("<item><version>+42</version></item>") << candidate("42", 42);
        QTest::newRow("prefixed short version")
            << feed("<item><version>7</version><x:shortVersionString>0.7</x:shortVersionString></item>")
            << candidate("0.7", 7);
        // 900 and 901 would both beat 8 if attributes counted as builds.
        QTest::newRow("version attribute ignored")
            << feed("<item version=\"900\"><version>8</version></item><item><enclosure version=\"901\"/></item>")
            << candidate("8", 8);
        QTest::newRow("title outside items ignored") << feed("<item><version>3</version></item>") << candidate("3", 3);
        // An empty element counts as a missing one, so the title is next in line.
        QTest::newRow("empty short version falls back to title")
            << feed("<item><title>Version 2</title><version>2</version><shortVersionString/></item>")
            << candidate("Version 2", 2);
        QTest::newRow("neither falls back to build")
            << feed("<item><version>205</version></item>") << candidate("205", 205);
        // The builds are 9, 4, 9: a later item replaces the best one only when its build is
        // strictly greater.
        QTest::newRow("equal builds keep the first")
            << feed("<item><version>9</version><shortVersionString>first</shortVersionString></item>"
                    "<item><version>4</version></item>"
                    "<item><version>9</version><shortVersionString>second</shortVersionString></item>")
            << candidate("first", 9);
        QTest::newRow("texts trimmed")
            << feed("<item><version>\n  12 \n</version><shortVersionString>\t1.2\n</shortVersionString></item>")
            << candidate("1.2", 12);
        // The first item is left without a build, so its 99 cannot win over 5. In the second item
        // the CDATA part is dropped and the plain text around it is kept, giving "5.0" and not
        // "x5.0".
        QTest::newRow("cdata not collected")
            << feed("<item><version><![CDATA[99]]></version></item>"
                    "<item><version>5</version><shortVersionString><![CDATA[x]]>5.0</shortVersionString></item>")
            << candidate("5.0", 5);
        // One more than the largest qint64: the item is skipped, neither wrapped to a negative
        // build nor capped.
        QTest::newRow("build too large") << feed("<item><version>9223372036854775808</version></item>") << Candidate{};
    }

    void parsesTheNewestItem()
    {
        QFETCH(QByteArray, document);
        QFETCH(Candidate, expected);
        const auto parsed = ZavikAppcastUpdateParser::parse(document);
        QVERIFY(parsed.has_value());
        QCOMPARE(*parsed, expected);
    }

    void malformedFeedIsAnError()
    {
        // The item is still open when rss closes. The build 3 was readable before that point, yet
        // the whole document is refused.
        const auto parsed = ZavikAppcastUpdateParser::parse("<rss><item><version>3</version></rss>");
        QVERIFY(!parsed.has_value());
        QCOMPARE(parsed.error().kind, UpdateError::Kind::cannotParseResponse);
    }

    void normalizesElementNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("plain") << "version"
                               << "version";
        QTest::newRow("prefixed") << "x:version"
                                  << "version";
        QTest::newRow("nested") << "a:b:c"
                                << "c";
        // Nothing follows the last colon, so the part before it is kept instead of an empty name.
        QTest::newRow("trailing colon") << "version:"
                                        << "version";
        QTest::newRow("lone colon") << ":"
                                    << ":";
    }

    void normalizesElementNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, normalized);
        // The first argument must not show in the result: the name comes from the second one
        // alone.
        QCOMPARE(ZavikAppcastUpdateParser::normalizedElementName(u"ignored", name), normalized);
    }

    // The feed over HTTP, from a local server: what the badge gets for each kind of answer.
    void fetchesTheFeed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<Candidate>("expected");
        // -1 stands for success; other values are an UpdateError::Kind as an int, so that one
        // column serves both.
        QTest::addColumn<int>("error");

        const QByteArray good = feed("<item><version>20</version><shortVersionString>2.0</shortVersionString></item>");
        QTest::newRow("ok") << 200 << good << true << candidate("2.0", 20) << -1;
        // The body is a valid feed on purpose: the status alone has to refuse it.
        QTest::newRow("not found") << 404 << good << true << Candidate{} << int(UpdateError::Kind::badServerResponse);
        QTest::newRow("not modified") << 304 << QByteArray() << true << Candidate{}
                                      << int(UpdateError::Kind::badServerResponse);
        QTest::newRow("malformed") << 200 << QByteArray("<rss>") << true << Candidate{}
                                   << int(UpdateError::Kind::cannotParseResponse);
        // Status and body are unused here, because the path gets no answer and only the time limit
        // ends the request.
        QTest::newRow("no answer") << 0 << QByteArray() << false << Candidate{} << int(UpdateError::Kind::timedOut);
    }

    void fetchesTheFeed()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, answers);
        QFETCH(Candidate, expected);
        QFETCH(int, error);

        LoopbackHttpServer server;
        if (answers) server.answer(QStringLiteral("/feed.xml"), {status, body});
        QNetworkAccessManager network;
        // The key only has to be present, since an empty one ends the fetch before any request.
        // The 300 ms keep the silent row short, and the last flag is what lets the plain HTTP
        // address of the test server through.
        UpdateConfiguration configuration{server.url(QStringLiteral("/feed.xml")),
                                          QByteArray(32, 'k'),
                                          0,
                                          {},
                                          {std::chrono::milliseconds(300), true}};

        std::optional<AppcastFeedResult> result;
        fetchNewestAppcastUpdate(network, configuration, this, [&](AppcastFeedResult r) { result = std::move(r); });
        QTRY_VERIFY(result.has_value());
        // A failed or timed out fetch is not tried again by itself.
        QCOMPARE(server.requestCount(QStringLiteral("/feed.xml")), 1);
        if (error < 0) {
            QVERIFY(result->has_value());
            // The first star opens the wait's optional, the second the fetch result, which leaves
            // the Candidate.
            QCOMPARE(**result, expected);
        } else {
            QVERIFY(!result->has_value());
            QCOMPARE(int(result->error().kind), error);
        }
    }

    void refusesPlainHttpAndUnconfiguredFeeds()
    {
        LoopbackHttpServer server;
        QNetworkAccessManager network;
        // Same address as in the test above, but with default request settings, under which plain
        // HTTP is refused.
        UpdateConfiguration configuration{server.url(QStringLiteral("/feed.xml")), QByteArray(32, 'k'), 0, {}, {}};
        std::optional<AppcastFeedResult> result;
        fetchNewestAppcastUpdate(network, configuration, this, [&](AppcastFeedResult r) { result = std::move(r); });
        // There is no wait here: the refusal must reach the callback before the call returns.
        QVERIFY(result && !result->has_value());
        QCOMPARE(result->error().kind, UpdateError::Kind::insecureAddress);
        QCOMPARE(server.requestCount(QStringLiteral("/feed.xml")), 0);

        // Without a feed or a key nothing is advertised, and nothing is asked.
        for (const UpdateConfiguration &unusable : {UpdateConfiguration{QUrl(), configuration.publicKey, 0, {}, {}},
                                                    UpdateConfiguration{configuration.feedUrl, {}, 0, {}, {}}}) {
            // Without the reset, the result of the round before could pass for this one's.
            result.reset();
            fetchNewestAppcastUpdate(network, unusable, this, [&](AppcastFeedResult r) { result = std::move(r); });
            QVERIFY(result && result->has_value() && !result->value());
        }
        QCOMPARE(server.requestCount(QStringLiteral("/feed.xml")), 0);
    }
};

QTEST_GUILESS_MAIN(TestAppcastFeed)
#include "tst_appcast_feed.moc"
