/*
 * Checks two helpers for text: decodeText, which finds the encoding of raw bytes and copes with
 * input that was cut off, and graphemeCount with graphemePrefix, which count and cut by the
 * characters a reader sees, not by code units. Both tests are tables of rows, and utf16 builds the
 * byte sequences for the UTF-16 rows.
 */
#include "platform/grapheme_text.h"
#include "platform/text_decoding.h"

#include <QTest>

using namespace zavik;
using namespace Qt::StringLiterals;

class TestTextDecoding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodes_data();
    void decodes();
    void countsUserPerceivedCharacters_data();
    void countsUserPerceivedCharacters();
};

namespace {

QByteArray utf16(const QString &text, bool bigEndian, bool withMark)
{
    QByteArray bytes;
    if (withMark) bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        // Each code unit is split into two bytes: 中 is U+4E2D, so it gives 4E 2D in big endian and
        // 2D 4E in little endian.
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

} // namespace

void TestTextDecoding::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("truncated");
    QTest::addColumn<QString>("text");
    const QString sample = u"Grüße, 中文"_s;
    QTest::newRow("utf-8") << sample.toUtf8() << false << sample;
    QTest::newRow("utf-8 mark dropped") << QByteArray("\xEF\xBB\xBFhi") << false << u"hi"_s;
    QTest::newRow("utf-16le with mark") << utf16(sample, false, true) << false << sample;
    QTest::newRow("utf-16be with mark") << utf16(sample, true, true) << false << sample;
    QTest::newRow("utf-16le without mark") << utf16(u"plain"_s, false, false) << false << u"plain"_s;
    // Four bytes would divide evenly into UTF-16 units. E9 at the end is an incomplete UTF-8
    // sequence, so the text must be read as Latin-1.
    QTest::newRow("latin-1 of even length is not utf-16") << QByteArray("caf\xE9") << false << u"café"_s;
    QTest::newRow("latin-1 of odd length") << QByteArray("na\xEFve") << false << u"naïve"_s;
    QTest::newRow("empty") << QByteArray() << false << QString();
    // E4 B8 begins a sequence of three bytes. As the input is known to be cut, the incomplete end
    // is dropped.
    QTest::newRow("cut inside a utf-8 sequence") << QByteArray("ab\xE4\xB8") << true << u"ab"_s;
    // Without the cut the same two bytes make the whole text invalid UTF-8, and each is read as
    // one Latin-1 character.
    QTest::newRow("same bytes, not cut") << QByteArray("ab\xE4\xB8") << false << u"ab\u00E4\u00B8"_s;
}

void TestTextDecoding::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, truncated);
    QFETCH(QString, text);
    QCOMPARE(decodeText(bytes, truncated), text);
}

void TestTextDecoding::countsUserPerceivedCharacters_data()
{
    QTest::addColumn<QString>("text");
    // The numbers in the rows are cast to qsizetype because QFETCH needs exactly the type of the
    // column.
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<qsizetype>("take");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("ascii") << u"abcdef"_s << qsizetype(6) << qsizetype(3) << u"abc"_s;
    QTest::newRow("crlf is one") << u"a\r\nb"_s << qsizetype(3) << qsizetype(2) << u"a\r\n"_s;
    QTest::newRow("combining mark") << u"e\u0301e\u0301x"_s << qsizetype(3) << qsizetype(1) << u"e\u0301"_s;
    QTest::newRow("emoji sequence") << u"👩‍👩‍👧!"_s << qsizetype(2) << qsizetype(1)
                                    << u"👩‍👩‍👧"_s;
    // Four regional indicators in a row must be split into pairs, two for each flag.
    QTest::newRow("flag") << u"🇨🇳🇫🇷"_s << qsizetype(2) << qsizetype(1) << u"🇨🇳"_s;
    QTest::newRow("chinese") << u"中文字"_s << qsizetype(3) << qsizetype(2) << u"中文"_s;
    QTest::newRow("take more than there is") << u"ab"_s << qsizetype(2) << qsizetype(5) << u"ab"_s;
    QTest::newRow("take none") << u"ab"_s << qsizetype(2) << qsizetype(0) << QString();
    // Long texts are looked at in blocks: a joining character is found in a later block and in the rest.
    const QString long1030 = QString(1030, u'a');
    // The 1030 letters and the e with its mark make 1031 characters out of 1032 code units.
    QTest::newRow("mark in a later block") << long1030 + u"e\u0301"_s << qsizetype(1031) << qsizetype(1031)
                                           << long1030 + u"e\u0301"_s;
    // 512 letters, b, the line end as one, and c make 515; a prefix of 514 must keep both halves
    // of the line end.
    QTest::newRow("crlf after the last block") << QString(512, u'a') + u"b\r\nc"_s << qsizetype(515) << qsizetype(514)
                                               << QString(512, u'a') + u"b\r\n"_s;
}

void TestTextDecoding::countsUserPerceivedCharacters()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, count);
    QFETCH(qsizetype, take);
    QFETCH(QString, prefix);
    QCOMPARE(graphemeCount(text), count);
    QCOMPARE(graphemePrefix(text, take), prefix);
}

QTEST_GUILESS_MAIN(TestTextDecoding)
#include "tst_text_decoding.moc"
