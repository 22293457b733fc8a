#pragma once

#include "model/rule_kinds.h"

namespace zavik::engine {

// Kinds after which the file is at the plan's destination: moves, archiving, both renames and the Trash.
constexpr bool isRelocating(RuleActionKind kind)
{
    switch (kind) {
    case RuleActionKind::moveToFolder:
    case RuleActionKind::archiveToFolder:
    case RuleActionKind::renameWithDate:
    case RuleActionKind::renameWithTemplate:
    case RuleActionKind::moveToTrash:
        return true;
    default:
        return false;
    }
}

// Kinds after which the file is gone from the user's folders: the Trash and deletion.
constexpr bool takesFileAway(RuleActionKind kind)
{
    return kind == RuleActionKind::moveToTrash || kind == RuleActionKind::deletePermanently;
}

// Kinds that make a result from the file and leave it in place: a later step that takes the file away
// rests on that result.
constexpr bool makesResultOfFile(RuleActionKind kind)
{
    return kind == RuleActionKind::copyToFolder || kind == RuleActionKind::compressToArchive;
}

// Kinds that act on the file itself in place or away from it, so that a file inside a software project or
// a folder that appeared moments ago is left alone: all but copies, archives-as-copies and both tags.
constexpr bool isProjectGuarded(RuleActionKind kind)
{
    switch (kind) {
    case RuleActionKind::copyToFolder:
    case RuleActionKind::compressToArchive:
    case RuleActionKind::assignLocalTag:
    case RuleActionKind::assignFinderTag:
        return false;
    default:
        return true;
    }
}

// Kinds that read their value. Renaming by date, the Trash and deletion take none: a value stored with them
// was written for another kind and is kept only for a change back.
constexpr bool takesValue(RuleActionKind kind)
{
    return kind != RuleActionKind::renameWithDate && kind != RuleActionKind::moveToTrash &&
           kind != RuleActionKind::deletePermanently;
}

// Kinds that put an item at their destination and so may find it taken: the first six.
constexpr bool isFilePlacing(RuleActionKind kind)
{
    return kind <= RuleActionKind::compressToArchive;
}

} // namespace zavik::engine
