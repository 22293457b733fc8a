#pragma once

#include <QString>
#include <QStringList>

// The user's "never touch" name fragments, prepared once: trimmed, lower-cased, blanks dropped. The Trash
// clean-up and the application-leftover sweep both test items through this.
class ExcludedNameFragments {
public:
    explicit ExcludedNameFragments(const QStringList &fragments);

    // True when a fragment occurs, ignoring letter case, in the name or the path (or across the two,
    // which are joined by a line feed).
    bool matches(const QString &name, const QString &path) const;
    bool isEmpty() const { return m_fragments.isEmpty(); }

private:
    QStringList m_fragments;
};
