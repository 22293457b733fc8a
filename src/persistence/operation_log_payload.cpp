#include "persistence/operation_log_payload.h"

#include "model/json_text.h"

using namespace zavik;

QByteArray operationLogPayload(const OperationLog &log)
{
    if (log.automationMetadata) return jsonBytes(log.toJson()); // scripts' logs are few
    QByteArray json;
    json.reserve(512 + 3 * (log.summary.size() + log.ruleName.value_or(QString()).size() +
                            log.actionValue.value_or(QString()).size() + log.errorMessage.value_or(QString()).size()));
    bool plain = true;
    // Keys in the JSON writer's sorted order; an optional field without a value has no key.
    const auto text = [&](const char *key, QStringView value) {
        json += json.isEmpty() ? "{\"" : ",\"";
        json += key;
        json += "\":";
        plain = plain && appendPlainJsonString(json, value);
    };
    const auto optionalText = [&](const char *key, const std::optional<QString> &value) {
        if (value) text(key, *value);
    };
    const auto optionalID = [&](const char *key, const std::optional<QUuid> &value) {
        if (value) text(key, uuidText(*value));
    };
    const auto flag = [&](const char *key, bool value) {
        json += ",\"";
        json += key;
        json += value ? "\":true" : "\":false";
    };
    text("actionKind", rawValue(log.actionKind));
    optionalText("actionValue", log.actionValue);
    if (log.byteSize) {
        json += ",\"byteSize\":";
        json += QByteArray::number(*log.byteSize);
    }
    flag("canRedo", log.canRedo);
    flag("canUndo", log.canUndo);
    text("createdAt", isoDateText(log.createdAt));
    text("destinationURL", log.destinationURL.toString(QUrl::FullyEncoded));
    optionalText("errorMessage", log.errorMessage);
    optionalID("executionBatchID", log.executionBatchID);
    text("executionOrigin", rawValue(log.executionOrigin));
    text("id", uuidText(log.id));
    text("outcome", rawValue(log.outcome));
    optionalID("ruleID", log.ruleID);
    optionalText("ruleName", log.ruleName);
    optionalID("snapshotID", log.snapshotID);
    text("sourceURL", log.sourceURL.toString(QUrl::FullyEncoded));
    text("summary", log.summary);
    json += '}';
    return plain ? json : jsonBytes(log.toJson());
}
