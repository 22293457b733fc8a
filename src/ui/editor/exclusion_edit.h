#pragma once

// One edit of an exclusion row as QML sends it, shared by every host of the exclusion section (a rule's
// own list, the global list): a map with any of `isEnabled` (bool), `kind` (an ExclusionKind raw value)
// and `value` (string). Only the fields present are written; an unknown kind is ignored.

#include "model/exclusion_rule.h"
#include "ui/kit/keyed_list_model.h"

#include <QVariantMap>

ExclusionRule applyExclusionEdit(ExclusionRule exclusion, const QVariantMap &edit);

// The rows the exclusion section shows: `exclusionId`, `isEnabled`, `kind` (raw value) and `value`.
using ExclusionListModel = KeyedListModel<ExclusionRule>;
QList<ExclusionListModel::Role> exclusionListRoles();
