#include "persistence/sealed_box.h"

#include <QTest>

#include <sodium.h>

using namespace zavik;

namespace {
SymmetricKey keyOf(char fill)
{
    const QByteArray bytes(SymmetricKey::size, fill);
    return *SymmetricKey::fromBytes(std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()), bytes.size()));
}
} // namespace

class TestSealedBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sealsWithTwentyEightBytesOfOverhead_data()
    {
        QTest::addColumn<QByteArray>("plaintext");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("json") << QByteArray(R"({"folders":[],"rules":[]})");
        QTest::newRow("binary") << QByteArray("\x00\xff\x10", 3);
    }
    void sealsWithTwentyEightBytesOfOverhead()
    {
        QFETCH(QByteArray, plaintext);
        const SymmetricKey key = keyOf('k');
        const QByteArray sealed = SealedBox::seal(plaintext, key);
        QCOMPARE(sealed.size(), plaintext.size() + 28);
        QCOMPARE(SealedBox::open(sealed, key), plaintext);
        // A fresh nonce each time.
        const QByteArray again = SealedBox::seal(plaintext, key);
        QVERIFY(again.left(12) != sealed.left(12));
        QCOMPARE(SealedBox::open(again, key), plaintext);
    }

    void anyFlippedByteFailsToOpen_data()
    {
        QTest::addColumn<int>("offset");
        QTest::newRow("nonce") << 0;
        QTest::newRow("nonce end") << 11;
        QTest::newRow("ciphertext") << 12;
        QTest::newRow("tag") << 12 + 5;
        QTest::newRow("tag end") << 12 + 5 + 15;
    }
    void anyFlippedByteFailsToOpen()
    {
        QFETCH(int, offset);
        const SymmetricKey key = keyOf('k');
        QByteArray sealed = SealedBox::seal("hello", key);
        sealed[offset] = char(sealed.at(offset) ^ 0x01);
        QCOMPARE(SealedBox::open(sealed, key).error(), SealedBoxError{SealedBoxError::Kind::authenticationFailure});
    }

    void otherKeyOrShortenedBoxFails()
    {
        const QByteArray sealed = SealedBox::seal("hello", keyOf('k'));
        QCOMPARE(SealedBox::open(sealed, keyOf('x')).error().kind, SealedBoxError::Kind::authenticationFailure);
        QCOMPARE(SealedBox::open(sealed.chopped(1), keyOf('k')).error().kind,
                 SealedBoxError::Kind::authenticationFailure);
        QCOMPARE(SealedBox::open(QByteArray(27, 'a'), keyOf('k')).error().kind, SealedBoxError::Kind::incorrectSize);
        QCOMPARE(SealedBox::open(QByteArray(28, 'a'), keyOf('k')).error().kind,
                 SealedBoxError::Kind::authenticationFailure);
    }

    // The layout is shared with data already on disk: nonce, then the IETF construction's output.
    void layoutIsNonceCiphertextTag()
    {
        const SymmetricKey key = keyOf('k');
        const QByteArray sealed = SealedBox::seal("abc", key);
        QByteArray rebuilt(3 + 16, Qt::Uninitialized);
        unsigned long long length = 0;
        crypto_aead_chacha20poly1305_ietf_encrypt(
            reinterpret_cast<unsigned char *>(rebuilt.data()), &length, reinterpret_cast<const unsigned char *>("abc"),
            3, nullptr, 0, nullptr, reinterpret_cast<const unsigned char *>(sealed.constData()), key.data());
        QCOMPARE(sealed.mid(12), rebuilt);
    }
};

QTEST_GUILESS_MAIN(TestSealedBox)
#include "tst_sealed_box.moc"
