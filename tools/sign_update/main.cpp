// Signs release files for the updater.
//   sign_update generate-keys SECRET-KEY-FILE   writes a new secret key (0600, never overwritten), prints the public
//   key sign_update sign SECRET-KEY-FILE FILE       prints the feed enclosure's length and signature attributes for
//   FILE
// The public key is what a release is built with (ZAVIK_UPDATE_PUBLIC_KEY).

#include "platform/update_signature.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <fcntl.h>
#include <unistd.h>

namespace {

int usage()
{
    QTextStream(stderr) << "usage: sign_update generate-keys SECRET-KEY-FILE\n"
                           "       sign_update sign SECRET-KEY-FILE FILE\n";
    return 2;
}

int generateKeys(const QString &secretKeyFile)
{
    const zavik::UpdateSigningKeys keys = zavik::generateUpdateSigningKeys();
    const int fd = ::open(QFile::encodeName(secretKeyFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const QByteArray secret = keys.secretKey.toBase64() + '\n';
    if (fd < 0 || ::write(fd, secret.constData(), size_t(secret.size())) != secret.size() || ::close(fd) != 0) {
        QTextStream(stderr) << "sign_update: cannot create " << secretKeyFile << " (it must not exist yet)\n";
        return 1;
    }
    QTextStream(stdout) << keys.publicKey.toBase64() << '\n';
    return 0;
}

int sign(const QString &secretKeyFile, const QString &path)
{
    QFile keyFile(secretKeyFile);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "sign_update: cannot read " << secretKeyFile << '\n';
        return 1;
    }
    const QByteArray secretKey = QByteArray::fromBase64(keyFile.readAll().trimmed());
    const std::optional<QByteArray> signature = zavik::signFile(path, secretKey);
    if (!signature) {
        QTextStream(stderr) << "sign_update: cannot sign " << path << " with that key\n";
        return 1;
    }
    QTextStream(stdout) << "length=\"" << QFileInfo(path).size() << "\" signature=\"" << signature->toBase64()
                        << "\"\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments[1] == u"generate-keys") return generateKeys(arguments[2]);
    if (arguments.size() == 4 && arguments[1] == u"sign") return sign(arguments[2], arguments[3]);
    return usage();
}
