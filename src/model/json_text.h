#pragma once

#include <QByteArray>
#include <QStringView>

namespace zavik {

// Appends the text as a JSON string the way the JSON writer writes it (slashes escaped as well when
// asked); false, with `json` left part-written, for a text whose escaping this does not know (control
// characters, surrogates), which callers leave to the JSON writer. For texts written by the thousand,
// where the writer's cost per document counts.
bool appendPlainJsonString(QByteArray &json, QStringView text, bool escapesSlashes = false);

} // namespace zavik
