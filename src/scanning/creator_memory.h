#pragma once

#include "model/remembered_creator.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

// The creator lookups of every listed directory, by standardized directory path. Unlike the listings
// next to it, nothing here is held against a budget: an entry is a few dozen bytes per looked-up file,
// and a dropped one would cost a document open on every later walk. The changes since the last
// hand-over are collected for the scan baseline. Thread-safe.
class CreatorMemory {
public:
    using Directory = std::pair<QString, QList<RememberedCreator>>; // an empty list: nothing to remember

    // What the directory's files answered when they were last looked up.
    QList<RememberedCreator> creatorsOf(const QString &directoryPath) const;
    // Replaces what is remembered of the directory; a list equal to the remembered one is no change.
    void remember(const QString &directoryPath, QList<RememberedCreator> creators);
    // Fills in directories not yet remembered in this process.
    void hydrate(const QList<Directory> &directories);
    QList<Directory> takeChanged();
    qsizetype directoryCount() const;

private:
    mutable QMutex m_lock;
    QHash<QString, QList<RememberedCreator>> m_directories;
    QSet<QString> m_changed;
};
