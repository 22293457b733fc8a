#pragma once

#include "ui/cleanup/empty_folder_cleanup_presentation.h"

#include <QCoreApplication>
#include <QPromise>

#include <memory>

// The empty-folder panel's presentation with a scanner, clean-up and reveal the test finishes by hand.
struct EmptyFolderPanelDriver {
    struct ScanRequest {
        QList<QUrl> roots;
        QList<QUrl> excluded;
        zavik::CancellationToken cancellation;
        std::shared_ptr<QPromise<QList<EmptyFolderRecord>>> promise;
    };

    EmptyFolderCleanupPresentation presentation;
    QList<ScanRequest> scans;
    QList<QList<EmptyFolderRecord>> cleaned;
    // Null until the first clean-up starts, and replaced by each later one.
    std::shared_ptr<QPromise<bool>> cleanup;
    QList<QUrl> revealed;

    EmptyFolderPanelDriver()
    {
        // The lambdas capture this, so the driver must not be copied or moved.
        presentation.setScanner([this](const QList<QUrl> &roots, const QList<QUrl> &excluded,
                                       const zavik::CancellationToken &cancellation) {
            auto promise = std::make_shared<QPromise<QList<EmptyFolderRecord>>>();
            promise->start();
            scans.append({roots, excluded, cancellation, promise});
            return promise->future();
        });
        presentation.setCleaner([this](const QList<EmptyFolderRecord> &records) {
            cleaned.append(records);
            cleanup = std::make_shared<QPromise<bool>>();
            cleanup->start();
            return cleanup->future();
        });
        presentation.setRevealer([this](const QUrl &folder) { revealed.append(folder); });
    }

    // Ends the latest scan with `count` folders named f1, f2, … below /home/u/Downloads.
    void finishScan(int count, const QString &prefix = QStringLiteral("f"))
    {
        QList<EmptyFolderRecord> found;
        for (int index = 1; index <= count; ++index)
            found.append(record(prefix + QString::number(index)));
        // Needs at least one recorded scan. Earlier ones stay open and can be ended through their
        // own promise; a count of 0 reports an empty result.
        finish(scans.last().promise, found);
    }

    static EmptyFolderRecord record(const QString &name)
    {
        const QString root = QStringLiteral("/home/u/Downloads");
        return {QUrl::fromLocalFile(root + QStringLiteral("/Projects/") + name), QUrl::fromLocalFile(root),
                std::nullopt};
    }

    template <typename T> static void finish(const std::shared_ptr<QPromise<T>> &promise, T value)
    {
        promise->addResult(std::move(value));
        promise->finish();
        // Delivers what finishing the promise has queued, so that handlers waiting in the event
        // loop run before this returns.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};
