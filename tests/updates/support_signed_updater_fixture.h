#pragma once

#include "platform/update_signature.h"
#include "store/support_files.h"
#include "updates/support_loopback_http_server.h"
#include "updates/signed_updater.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

inline const QByteArray oldProgram = "#!/bin/sh\necho old\n";
inline const QByteArray newProgram = "#!/bin/sh\necho new build 21\n";

// A local feed offering one signed release, a temporary install folder with the "running" executable, and an
// updater that restarts through a recording starter (which starts or fails as `starts` says) and way out; `adjust` may
// change its surroundings before it is made.
struct SignedUpdaterFixture {
    QTemporaryDir root;
    LoopbackHttpServer server;
    QNetworkAccessManager network;
    zavik::UpdateSigningKeys keys = zavik::generateUpdateSigningKeys();
    QString executable = root.filePath(QStringLiteral("bin/zavik"));
    QString cache = root.filePath(QStringLiteral("cache/Zavik/Updates"));
    bool mayReplace = true;
    bool starts = true; // whether the new program starts
    QStringList started;
    int quits = 0;
    QStringList startedAtQuit; // what had been started when the program was asked to leave
    std::function<void(SignedUpdaterEnvironment &)> adjust;
    std::unique_ptr<SignedUpdater> updater;
    std::function<void()> installNow;

    // `served` is what the server sends; the feed declares and signs `signedBytes` with `declaredLength`.
    void offer(qint64 build, const QByteArray &served, const QByteArray &signedBytes, qint64 declaredLength,
               qint64 sizeLimit)
    {
        writeFile(executable, oldProgram);
        const QString release = writeFile(root.filePath(QStringLiteral("release")), signedBytes);
        const QByteArray signature = zavik::signFile(release, keys.secretKey).value().toBase64();
        server.answer(QStringLiteral("/zavik"), {200, served});
        server.answer(QStringLiteral("/feed.xml"),
                      {200, "<rss><channel><item><title>Zavik</title><version>" + QByteArray::number(build) +
                                "</version><shortVersionString>2.1</shortVersionString><enclosure url=\"" +
                                server.url(QStringLiteral("/zavik")).toEncoded() + "\" length=\"" +
                                QByteArray::number(declaredLength) + "\" signature=\"" + signature +
                                "\"/></item></channel></rss>"});

        UpdateConfiguration configuration{server.url(QStringLiteral("/feed.xml")),
                                          keys.publicKey,
                                          20,
                                          QStringLiteral("2.0"),
                                          {std::chrono::milliseconds(2000), true}};
        SignedUpdaterEnvironment environment;
        environment.cacheFolder = cache;
        environment.executablePath = executable;
        environment.arguments = {QStringLiteral("--background-agent")};
        environment.sizeLimit = sizeLimit;
        environment.mayReplace = [this](const QString &) { return mayReplace; };
        environment.start = [this](const QString &program, const QStringList &arguments) {
            if (starts) started = QStringList{program} + arguments;
            return starts;
        };
        environment.quit = [this] {
            ++quits;
            startedAtQuit = started;
        };
        environment.language = [] { return ZavikLanguage::english; };
        if (adjust) adjust(environment);
        updater = std::make_unique<SignedUpdater>(network, configuration, environment);
        QObject::connect(updater.get(), &Updater::installOnQuitOffered,
                         [this](const UpdateItem &, const std::function<void()> &install, bool *accepted) {
                             installNow = install;
                             *accepted = true;
                         });
    }

    // Offers a good release and lets the updater download and accept it: `installNow` is then held.
    void stageGoodRelease()
    {
        offer(21, newProgram, newProgram, newProgram.size(), 1'000'000);
        QSignalSpy finished(updater.get(), &Updater::updateCycleFinished);
        updater->setAutomaticallyDownloadsUpdates(true);
        updater->checkForUpdatesInBackground();
        QVERIFY(finished.wait(10'000));
        QVERIFY(installNow);
    }

    QByteArray installed() const { return readFile(executable); }

    QStringList staged() const { return QDir(cache).entryList(QDir::Files | QDir::Hidden); }
};
