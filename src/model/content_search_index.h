#pragma once

#include "model/hashed_url.h"

#include <QHash>
#include <QString>

// Extracted text by standardized file URL: what rules test content against and what search excerpts
// come from. Held in memory only.
using ContentSearchIndex = QHash<HashedURL, QString>;
