#pragma once

// A file category as a user reads it. Stored values, category conditions and their matching keep the
// stored name ("图片"); what the program shows, and the folders and file names it makes, name the category
// in the program's language.

#include "model/file_record.h"
#include "model/zavik_language.h"

#include <QString>

#include <optional>

QString categoryName(FileCategory category, ZavikLanguage language);
// The category a user's text names: its stored name or its name in `language`, ignoring case.
std::optional<FileCategory> categoryNamed(const QString &text, ZavikLanguage language);
