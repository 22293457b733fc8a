#pragma once

#include <QLatin1StringView>
#include <QStringView>

namespace zavik::filetree {

// How the hidden names for work in progress begin (see `partialName`).
inline constexpr char partialNamePrefix[] = ".zavik-partial-";

// Whether a file name is one `partialName` gives: the program's own file under way, never the user's.
inline bool isPartialName(QStringView fileName)
{
    return fileName.startsWith(QLatin1StringView(partialNamePrefix));
}

} // namespace zavik::filetree
