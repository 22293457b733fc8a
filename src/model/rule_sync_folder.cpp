#include "model/rule_sync_folder.h"

using namespace zavik;

QJsonObject RuleSyncFolder::toJson() const
{
    return RecordWriter().set(QStringLiteral("path"), path).set(QStringLiteral("mountPoint"), mountPoint).object();
}

Decoded<RuleSyncFolder> RuleSyncFolder::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("RuleSyncFolder"));
    RuleSyncFolder folder;
    reader.required(QStringLiteral("path"), folder.path);
    reader.required(QStringLiteral("mountPoint"), folder.mountPoint);
    return reader.finish(std::move(folder));
}
