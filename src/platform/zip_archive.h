#pragma once

#include <QString>

#include <expected>

namespace zavik {

// Writes a ZIP archive of a file or folder with the item's own name as the top entry ("Report.pdf",
// or "Project/" followed by everything below it), keeping Unix modes, modification times and symbolic
// links. The archive is built under a hidden name beside the destination and put in place only when
// complete, never over an existing item. The error is a message for the user.
std::expected<void, QString> createZipArchive(const QString &sourcePath, const QString &destinationPath);

} // namespace zavik
