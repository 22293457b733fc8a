#include "app/zavik_shortcut_actions.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Groups of the entry by name, each a map of its keys; enough of the format for the checks below.
QHash<QString, QHash<QString, QString>> readEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QHash<QString, QHash<QString, QString>> groups;
    QString group;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
        } else if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals > 0) {
            groups[group].insert(line.left(equals), line.mid(equals + 1));
        }
    }
    return groups;
}

} // namespace

class TestDesktopEntry : public QObject {
    Q_OBJECT

    const QString m_path = qEnvironmentVariable("ZAVIK_DESKTOP_ENTRY");

private Q_SLOTS:
    void validates()
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty()) QSKIP("desktop-file-validate is not installed (package desktop-file-utils)");
        QProcess process;
        process.start(validator, {m_path});
        QVERIFY(process.waitForFinished(30000));
        const QByteArray complaints = process.readAllStandardOutput() + process.readAllStandardError();
        QVERIFY2(process.exitCode() == 0 && complaints.isEmpty(), complaints.constData());
    }

    void handlesTheSchemeAndOffersTheNineActions()
    {
        const auto entry = readEntry(m_path);
        const auto main = entry.value(QStringLiteral("Desktop Entry"));
        QCOMPARE(main.value(QStringLiteral("Exec")), QStringLiteral("zavik %u"));
        QVERIFY(main.value(QStringLiteral("MimeType")).split(QLatin1Char(';')).contains("x-scheme-handler/zavik"));

        QStringList names;
        for (ZavikShortcutActions::Action action : ZavikShortcutActions::allActions())
            names.append(ZavikShortcutActions::name(action));
        QCOMPARE(main.value(QStringLiteral("Actions")), names.join(QLatin1Char(';')) + QLatin1Char(';'));
        for (ZavikShortcutActions::Action action : ZavikShortcutActions::allActions()) {
            const auto group = entry.value(QStringLiteral("Desktop Action ") + ZavikShortcutActions::name(action));
            QCOMPARE(group.value(QStringLiteral("Exec")), "zavik --action " + ZavikShortcutActions::name(action));
            QCOMPARE(group.value(QStringLiteral("Name[zh_CN]")), ZavikShortcutActions::titleSourcePhrase(action));
            QVERIFY(!group.value(QStringLiteral("Name")).isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktop_entry.moc"
