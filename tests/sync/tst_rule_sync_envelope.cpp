/*
 * Checks the signed envelope that wraps a sync document and the text code that stands for a key.
 * `seal` and `open` get their key from a provider, which may fail, so `open` has two kinds of
 * error: the provider's own and the envelope's. The helpers produce an envelope under one fixed
 * key and let a test spoil a field of it. The code tests turn a key into text, alter the text as a
 * person might type it, and see which forms give the key back.
 */
#include "model/record_coding.h"
#include "sync/rule_sync_code.h"
#include "sync/rule_sync_document_envelope.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

using namespace RuleSyncDocumentEnvelope;
using zavik::SymmetricKey;

namespace {

SymmetricKey keyFilledWith(std::uint8_t value)
{
    std::array<std::uint8_t, SymmetricKey::size> bytes;
    bytes.fill(value);
    return SymmetricKey(bytes);
}

KeyProvider provider(const SymmetricKey &key)
{
    return [key] { return std::expected<SymmetricKey, RuleSyncKeyError>(key); };
}

const QByteArray payload = R"({"rules":[],"schemaVersion":1})";

QJsonObject sealedObject()
{
    // Key 7 is also the one the table test opens with, so an envelope made from this one fails
    // only for what was changed in it.
    return QJsonDocument::fromJson(*seal(payload, provider(keyFilledWith(7)))).object();
}

QByteArray withHmac(const QString &hmac)
{
    QJsonObject object = sealedObject();
    object.insert(QStringLiteral("hmac"), hmac);
    return zavik::jsonBytes(object);
}

} // namespace

class TestRuleSyncEnvelope : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sealingThenOpeningGivesThePayload()
    {
        const auto sealed = seal(payload, provider(keyFilledWith(7)));
        QVERIFY(sealed);
        QVERIFY(sealed->startsWith(R"({"hmac":")"));
        QVERIFY(sealed->endsWith(R"(","schemaVersion":2})"));
        const QString hmac = sealedObject().value(QStringLiteral("hmac")).toString();
        // 32 bytes of HMAC written as 64 lower-case digits; `open` nevertheless accepts upper
        // case, as a row below shows.
        QCOMPARE(hmac.size(), 64);
        QCOMPARE(hmac, hmac.toLower());
        QCOMPARE(open(*sealed, provider(keyFilledWith(7))), payload);
    }

    void onlyASignedCurrentEnvelopeOpens_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("opens");
        // A sound envelope whose code does not verify reads as signed with another key; anything else is
        // no envelope at all.
        QTest::addColumn<bool>("signedWithAnotherKey");
        const QString hmac = sealedObject().value(QStringLiteral("hmac")).toString();
        QString oneDigit = hmac;
        // The result is a different digit and still hexadecimal, so the envelope stays well formed
        // and only the verification can fail.
        oneDigit[10] = oneDigit[10] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        QJsonObject version = sealedObject();

        QTest::newRow("upper-case hmac verifies") << withHmac(hmac.toUpper()) << true << false;
        QTest::newRow("one digit changed") << withHmac(oneDigit) << false << true;
        // A malformed hmac counts as a broken envelope, not as another key's signature, so these
        // three rows expect `authenticationFailed`.
        QTest::newRow("63 characters") << withHmac(hmac.left(63)) << false << false;
        QTest::newRow("65 characters") << withHmac(hmac + QLatin1Char('0')) << false << false;
        QTest::newRow("not hexadecimal") << withHmac(hmac.left(62) + QStringLiteral("zz")) << false << false;
        QTest::newRow("bare document") << payload << false << false;
        // Only version 2 is accepted: an older and a newer number both read as no envelope, not as
        // signed with another key.
        version.insert(QStringLiteral("schemaVersion"), 1);
        QTest::newRow("version 1") << zavik::jsonBytes(version) << false << false;
        version.insert(QStringLiteral("schemaVersion"), 3);
        QTest::newRow("version 3") << zavik::jsonBytes(version) << false << false;
        QTest::newRow("not JSON") << QByteArray("rules: all of them") << false << false;
        QTest::newRow("payload not Base64")
            << zavik::jsonBytes(QJsonObject{{QStringLiteral("hmac"), hmac},
                                            {QStringLiteral("payload"), QStringLiteral("%%%")},
                                            {QStringLiteral("schemaVersion"), 2}})
            << false << false;
    }

    void onlyASignedCurrentEnvelopeOpens()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, opens);
        QFETCH(bool, signedWithAnotherKey);
        const auto opened = open(bytes, provider(keyFilledWith(7)));
        if (opens) {
            QCOMPARE(opened, payload);
            return;
        }
        QVERIFY(!opened);
        QCOMPARE(std::get<EnvelopeError>(opened.error()),
                 signedWithAnotherKey ? EnvelopeError::signedWithAnotherKey : EnvelopeError::authenticationFailed);
    }

    void anotherKeyFailsAndAMissingKeyIsTheKeysError()
    {
        const QByteArray sealed = *seal(payload, provider(keyFilledWith(7)));
        const auto other = open(sealed, provider(keyFilledWith(8)));
        QVERIFY(!other);
        QCOMPARE(std::get<EnvelopeError>(other.error()), EnvelopeError::signedWithAnotherKey);

        // A provider without a key. Its error must come through `open` and `seal` unchanged, so a
        // caller can tell an absent key from a bad envelope.
        const KeyProvider none = [] {
            return std::expected<SymmetricKey, RuleSyncKeyError>(std::unexpect, RuleSyncKeyError::missing());
        };
        const auto missing = open(sealed, none);
        QVERIFY(!missing);
        QCOMPARE(std::get<RuleSyncKeyError>(missing.error()), RuleSyncKeyError::missing());
        QCOMPARE(seal(payload, none).error(), RuleSyncKeyError::missing());
    }

    void aCodeCarriesTheKeyThereAndBack()
    {
        std::array<std::uint8_t, SymmetricKey::size> bytes;
        // Gives 11, 48, 85 and so on, wrapping at 256: the eighth byte is 270 - 256 = 14. The
        // bytes differ from one another, so one out of place would show, which a key of equal
        // bytes could not reveal.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 37 + 11);
        const SymmetricKey key(bytes);
        const QString code = RuleSyncCode::text(key);
        // 56 characters in groups of four make 14 groups, joined by 13 hyphens: 69 in all.
        QCOMPARE(code.size(), 56 + 13);
        QCOMPARE(code.split(QLatin1Char('-')).size(), 14);
        QVERIFY(code.split(QLatin1Char('-')).first().size() == 4);
        QCOMPARE(RuleSyncCode::key(code), key);
    }

    void codeEntry_data()
    {
        QTest::addColumn<int>("fill"); // every byte of the key
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        const QString code = RuleSyncCode::text(keyFilledWith(42));
        QString changed = code;
        // Another letter of the alphabet, so the code still looks right; that it is refused shows
        // the code carries a check on itself.
        changed[0] = changed[0] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        QTest::newRow("as shown") << 42 << code << true;
        QTest::newRow("lower case") << 42 << code.toLower() << true;
        QTest::newRow("spaces for hyphens") << 42 << QString(code).replace(QLatin1Char('-'), QLatin1Char(' ')) << true;
        QTest::newRow("run together") << 42 << QString(code).remove(QLatin1Char('-')) << true;
        QTest::newRow("one character changed") << 42 << changed << false;
        QTest::newRow("one character short") << 42 << code.chopped(1) << false;
        QTest::newRow("one character more") << 42 << code + QLatin1Char('A') << false;
        // Position 5 is the first character of the second group, after four characters and a
        // hyphen. 9 stands for no letter, unlike 0, 1 and 8.
        QTest::newRow("a character outside the alphabet") << 42 << QString(code).replace(5, 1, QLatin1Char('9'))
                                                           << false;
        QTest::newRow("empty") << 42 << QString() << false;

        // The digits the alphabet lacks stand for the letters they look like: 0 for O, 1 for I, 8 for B.
        int fill = 0;
        QString lettered;
        for (; fill < 256; ++fill) {
            lettered = RuleSyncCode::text(keyFilledWith(std::uint8_t(fill)));
            if (lettered.contains(u'O') && lettered.contains(u'I') && lettered.contains(u'B')) break;
        }
        QVERIFY(fill < 256);
        const auto written = [&](char16_t letter, char16_t digit) {
            return QString(lettered).replace(QChar(letter), QChar(digit));
        };
        QTest::newRow("0 for O") << fill << written(u'O', u'0') << true;
        QTest::newRow("1 for I") << fill << written(u'I', u'1') << true;
        QTest::newRow("8 for B") << fill << written(u'B', u'8') << true;
        QTest::newRow("all three, lower case")
            << fill << QString(lettered).replace(u'O', u'0').replace(u'I', u'1').replace(u'B', u'8').toLower() << true;
        // A look-alike stands for its own letter only: 0 where the code has another letter is a mistake.
        const qsizetype notO = lettered.indexOf(QRegularExpression(QStringLiteral("[A-NP-Z]")));
        QTest::newRow("0 for another letter") << fill << QString(lettered).replace(notO, 1, u'0') << false;
    }

    void codeEntry()
    {
        QFETCH(int, fill);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        const auto key = RuleSyncCode::key(typed);
        QCOMPARE(key.has_value(), accepted);
        if (accepted) QCOMPARE(*key, keyFilledWith(std::uint8_t(fill)));
    }
};

QTEST_GUILESS_MAIN(TestRuleSyncEnvelope)
#include "tst_rule_sync_envelope.moc"
