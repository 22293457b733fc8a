#include "model/tag_names_by_url.h"

#include "model/standardized_path.h"

namespace zavik {

QHash<QUrl, QStringList> tagNamesByURL(const QList<FileTagAssignment> &assignments, const QList<ZavikTag> &tags)
{
    QHash<QUuid, QString> namesByID;
    namesByID.reserve(tags.size());
    for (const ZavikTag &tag : tags)
        if (!namesByID.contains(tag.id)) namesByID.insert(tag.id, tag.name);
    QHash<QUrl, QStringList> namesByURL;
    for (const FileTagAssignment &assignment : assignments) {
        QStringList &names = namesByURL[standardizedFileURL(assignment.fileURL)];
        if (const auto name = namesByID.constFind(assignment.tagID); name != namesByID.cend()) names.append(*name);
    }
    return namesByURL;
}

} // namespace zavik
