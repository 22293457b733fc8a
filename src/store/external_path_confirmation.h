#pragma once

#include "model/zavik_language.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

// What the listed items are, which the question names: folders (also items that cannot be read), files, or
// some of each.
enum class ExternalItemKinds { folders, files, mixed };

// Reads the disk: a link counts as what it leads to.
ExternalItemKinds externalItemKinds(const QList<QUrl> &urls);

// What the confirmation asked before a command acts on paths from outside the watched folders shows:
// every path, with Cancel as the default answer.
struct ExternalPathConfirmation {
    int id = 0;
    QString message;         // the question
    QString informativeText; // the explanation followed by every path, one a line
    QString explanation;     // the explanation alone, for views that list the paths themselves
    QStringList paths;
    QString allowTitle;
    QString cancelTitle;

    bool operator==(const ExternalPathConfirmation &) const = default;

    static ExternalPathConfirmation make(int id, const QList<QUrl> &outsideURLs, ZavikLanguage language,
                                         ExternalItemKinds kinds = ExternalItemKinds::folders);
    QVariantMap toVariant() const;
};
