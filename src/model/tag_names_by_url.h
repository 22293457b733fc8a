#pragma once

#include "model/zavik_tag.h"

#include <QHash>

namespace zavik {

// The names of our own tags on each file, keyed by standardized file URL, in assignment order. An
// assignment whose tag is gone adds nothing, so a file with only such assignments keeps an empty list.
// Should two tags ever share an identifier, the first in the list names it.
QHash<QUrl, QStringList> tagNamesByURL(const QList<FileTagAssignment> &assignments, const QList<ZavikTag> &tags);

} // namespace zavik
