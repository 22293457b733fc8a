#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

namespace zavik {

// Where transfers note the hidden partial files they write beside their destination (see `partialName`),
// so that a start after a crash takes away what a transfer under way left there: one small file per
// transfer in a folder of the data directory, written before its partial file is made and removed once
// that has been put in place or taken away.
//
// Notes are not flushed to the disk one by one (a flush would also wait for every byte copied so far): a
// crash of the process loses none, and a power cut can only lose a note, whose partial file then stays.
class PartialFileNotes {
public:
    explicit PartialFileNotes(QString directory) : m_directory(std::move(directory)) {}

    // One transfer's note, taken away when this goes; empty when none could be written.
    class Note {
    public:
        Note() = default;
        explicit Note(QByteArray path) : m_path(std::move(path)) {}
        Note(Note &&other) noexcept : m_path(std::exchange(other.m_path, {})) {}
        Note(const Note &) = delete;
        Note &operator=(const Note &) = delete;
        Note &operator=(Note &&) = delete;
        ~Note();

        bool isWritten() const { return !m_path.isEmpty(); }

    private:
        QByteArray m_path;
    };

    // Notes the partial file at `partialPath` before it is made. A note that cannot be written leaves the
    // transfer unnoted, never stopped: it only ever made a leftover known.
    Note note(const QByteArray &partialPath) const;

    // At a start, before any transfer begins: removes each noted partial file that is still there, and
    // the notes. Only an item under the exact name noted, which the program gives its partial files, in
    // the folder noted while that is still the same folder (device and inode): a user's file is never
    // taken. A folder out of reach now (a volume not mounted, another folder in its place) keeps its note
    // for a later start. Answers how many partial files went.
    int removeLeftovers() const;

private:
    QString m_directory;
};

} // namespace zavik
