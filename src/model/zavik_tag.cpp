#include "model/zavik_tag.h"

using namespace zavik;

const QList<ZavikTag> &ZavikTag::starterTags()
{
    static const QList<ZavikTag> tags{
        ZavikTag{QUuid::createUuid(), QStringLiteral("待复查"), ZavikTagColor::rose},
        ZavikTag{QUuid::createUuid(), QStringLiteral("参考资料"), ZavikTagColor::blue},
        ZavikTag{QUuid::createUuid(), QStringLiteral("重要"), ZavikTagColor::violet},
        ZavikTag{QUuid::createUuid(), QStringLiteral("已归档"), ZavikTagColor::teal},
    };
    return tags;
}

QJsonObject ZavikTag::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("name"), name)
        .set(QStringLiteral("color"), color)
        .object();
}

Decoded<ZavikTag> ZavikTag::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("ZavikTag"));
    ZavikTag tag;
    reader.required(QStringLiteral("id"), tag.id);
    reader.required(QStringLiteral("name"), tag.name);
    reader.required(QStringLiteral("color"), tag.color);
    return reader.finish(std::move(tag));
}

QJsonObject FileTagAssignment::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("fileURL"), fileURL)
        .set(QStringLiteral("tagID"), tagID)
        .object();
}

Decoded<FileTagAssignment> FileTagAssignment::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("FileTagAssignment"));
    FileTagAssignment assignment;
    reader.required(QStringLiteral("id"), assignment.id);
    reader.required(QStringLiteral("fileURL"), assignment.fileURL);
    reader.required(QStringLiteral("tagID"), assignment.tagID);
    return reader.finish(std::move(assignment));
}
