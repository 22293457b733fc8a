#pragma once

#include "e2e_desktop/desktop_journey.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// A journey that ends in the review queue: the rows of the files it planned, the release of plans held
// because their folder is new, and Run, which must put each file where its row said, unchanged.
class ReviewQueueJourney : public DesktopJourney {
protected:
    QMap<QString, QString> m_sources;      // file name → where it lies
    QMap<QString, QByteArray> m_digests;   // file name → digest of its content
    QMap<QString, QString> m_destinations; // file name → where its row said it goes

    // A file of the user's for the queue to plan, remembered with its content's digest.
    bool writePlannedFile(const QString &relative, const QByteArray &content);
    // The queue's rows of those files; each a check box named by the file, described by its route.
    QList<AccessibleEntry> plannedRows() const;
    // Where each row says its file goes; false when a row names no destination.
    bool readDestinations();
    // What a held plan's box says, and what it says once released.
    QString heldText() const;
    QString releasedText() const;
    // Releases every held plan by a press on its box; false when one does not let go.
    bool releaseEveryHeldPlan();
    // Every file at its row's destination with its content, and gone from where it was.
    bool arrivedAsPlanned() const;
};
