#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zavik"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZAVIK_VERSION));
    QTextStream(stdout) << "Zavik " << QCoreApplication::applicationVersion() << '\n';
    return 0;
}
