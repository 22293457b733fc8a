#pragma once

#include "model/record_coding.h"

// The five colours of local tags; how each is drawn belongs to the views.
enum class ZavikTagColor { teal, blue, indigo, violet, rose };

template <> struct zavik::CaseTable<ZavikTagColor> {
    static constexpr const char *typeName = "ZavikTagColor";
    static constexpr std::array rawValues{"teal", "blue", "indigo", "violet", "rose"};
};

// A local tag, held by the application itself (distinct from the file system's tags).
struct ZavikTag {
    QUuid id = QUuid::createUuid();
    QString name;
    ZavikTagColor color = ZavikTagColor::teal;

    auto fields() const { return std::tie(id, name, color); }

    // The four built-in tags; built once per run, so their identifiers hold for the rest of it.
    static const QList<ZavikTag> &starterTags();

    QJsonObject toJson() const;
    static zavik::Decoded<ZavikTag> fromJson(const QJsonObject &object);
};

// One local tag put on one file.
struct FileTagAssignment {
    QUuid id = QUuid::createUuid();
    QUrl fileURL;
    QUuid tagID;

    auto fields() const { return std::tie(id, fileURL, tagID); }
    QJsonObject toJson() const;
    static zavik::Decoded<FileTagAssignment> fromJson(const QJsonObject &object);
};
