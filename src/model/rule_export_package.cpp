#include "model/rule_export_package.h"

using namespace zavik;

QJsonObject RuleExportPackage::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("version"), version)
        .set(QStringLiteral("exportedAt"), exportedAt)
        .set(QStringLiteral("rules"), rules)
        .set(QStringLiteral("exclusions"), exclusions)
        .object();
}

Decoded<RuleExportPackage> RuleExportPackage::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("RuleExportPackage"));
    RuleExportPackage package;
    reader.required(QStringLiteral("version"), package.version);
    reader.required(QStringLiteral("exportedAt"), package.exportedAt);
    reader.required(QStringLiteral("rules"), package.rules);
    reader.required(QStringLiteral("exclusions"), package.exclusions);
    return reader.finish(std::move(package));
}
