#pragma once

#include <QList>
#include <QString>

#include <optional>

// The system-symbol names the views use, mapped to the bundled icons (MIT licensed, icons/LICENSE).
QList<QString> symbolNames();
// The resource path of a symbol's SVG; nullopt for a name the table does not know.
std::optional<QString> symbolResource(const QString &symbol);
