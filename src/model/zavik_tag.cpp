#include "model/zavik_tag.h"

#include "model/zavik_localizer.h"

using namespace zavik;

const QList<ZavikTag> &ZavikTag::starterTags()
{
    // Named in the user's language when created; a stored name stays as stored.
    const auto named = [](const char *phrase) {
        return ZavikLocalizer::phrase(QString::fromUtf8(phrase), ZavikLanguage::system);
    };
    static const QList<ZavikTag> tags{
        ZavikTag{QUuid::createUuid(), named("待复查"), ZavikTagColor::rose},
        ZavikTag{QUuid::createUuid(), named("参考资料"), ZavikTagColor::blue},
        ZavikTag{QUuid::createUuid(), named("重要"), ZavikTagColor::violet},
        ZavikTag{QUuid::createUuid(), named("已归档"), ZavikTagColor::teal},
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
