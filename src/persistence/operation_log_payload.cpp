/*
 * Builds a log's JSON text by hand in one pass, appending each member to a single buffer through
 * small lambdas that share it and one success flag. Logs with the rarer fields go straight to the
 * JSON writer, and a text the quick path cannot take sends the whole log there at the end.
 */
#include "persistence/operation_log_payload.h"

#include "model/json_text.h"

using namespace zavik;

QByteArray operationLogPayload(const OperationLog &log)
{
    // Scripts' logs are few, and so are those of tags lost on the way, of folders made for the file or of
    // folders moved.
    if (log.automationMetadata || log.lostTags || log.createdFolders || log.isFolder) return jsonBytes(log.toJson());
    QByteArray json;
    // Three bytes is the most one UTF-16 unit needs in UTF-8, so a summary of 100 units alone
    // reserves 812. This is only an estimate; the buffer still grows when needed.
    json.reserve(512 + 3 * (log.summary.size() + (log.ruleName ? log.ruleName->size() : 0) +
                            (log.actionValue ? log.actionValue->size() : 0) +
                            (log.errorMessage ? log.errorMessage->size() : 0)));
    json += '{';
    bool plain = true;
    // Keys in the JSON writer's sorted order; an optional field without a value has no key.
    const auto key = [&](const char *name) {
        // A size of 1 means only the opening brace is there, so the first member gets no comma.
        if (json.size() > 1) json += ',';
        json += '"';
        json += name;
        json += "\":";
    };
    const auto text = [&](const char *name, QStringView value) {
        key(name);
        // After one refusal no further text is appended, though keys still are, so the buffer is
        // then malformed and must be dropped.
        plain = plain && appendPlainJsonString(json, value);
    };
    const auto optionalText = [&](const char *name, const std::optional<QString> &value) {
        if (value) text(name, *value);
    };
    const auto optionalID = [&](const char *name, const std::optional<QUuid> &value) {
        if (value) text(name, uuidText(*value));
    };
    const auto flag = [&](const char *name, bool value) {
        key(name);
        json += value ? "true" : "false";
    };
    text("actionKind", rawValue(log.actionKind));
    optionalText("actionValue", log.actionValue);
    // Tests presence, not value: a size of 0 is still written.
    if (log.byteSize) {
        key("byteSize");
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
    if (log.organizedFile) {
        key("organizedFile");
        json += jsonBytes(log.organizedFile->toJson());
    }
    text("outcome", rawValue(log.outcome));
    optionalID("ruleID", log.ruleID);
    optionalText("ruleName", log.ruleName);
    optionalID("snapshotID", log.snapshotID);
    text("sourceURL", log.sourceURL.toString(QUrl::FullyEncoded));
    text("summary", log.summary);
    json += '}';
    return plain ? json : jsonBytes(log.toJson());
}
