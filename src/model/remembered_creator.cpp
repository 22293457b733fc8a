#include "model/remembered_creator.h"

using namespace zavik;

namespace {

const QString nameKey = QStringLiteral("name");
const QString byteSizeKey = QStringLiteral("byteSize");
const QString modifiedKey = QStringLiteral("modifiedAtMilliseconds");
const QString sourceApplicationKey = QStringLiteral("sourceApplication");

} // namespace

QJsonObject RememberedCreator::toJson() const
{
    return RecordWriter()
        .set(nameKey, name)
        .set(byteSizeKey, byteSize)
        .set(modifiedKey, modifiedAtMilliseconds)
        .set(sourceApplicationKey, sourceApplication)
        .object();
}

Decoded<RememberedCreator> RememberedCreator::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("RememberedCreator"));
    RememberedCreator creator;
    reader.required(nameKey, creator.name);
    reader.required(byteSizeKey, creator.byteSize);
    reader.required(modifiedKey, creator.modifiedAtMilliseconds);
    reader.optional(sourceApplicationKey, creator.sourceApplication);
    return reader.finish(std::move(creator));
}
