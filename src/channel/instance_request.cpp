/*
 * Turns a request into compact JSON and back. Both directions share the kind names and the three
 * keys, so a change to one side must be matched in the other. Decoding gives up at the first
 * failed check, so a caller gets either a complete request or none.
 */
#include "channel/instance_request.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Indexed by Kind's numeric value: keep the enum's order, and raise the loop bound in decoded when
// adding a kind.
constexpr const char *kindNames[] = {"url", "action", "reopen"};

} // namespace

QByteArray InstanceRequest::encoded() const
{
    const QJsonObject object{{QStringLiteral("kind"), QLatin1String(kindNames[static_cast<int>(kind)])},
                             {QStringLiteral("value"), value},
                             {QStringLiteral("startupToken"), startupToken}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<InstanceRequest> InstanceRequest::decoded(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue kind = object.value(QStringLiteral("kind"));
    const QJsonValue value = object.value(QStringLiteral("value"));
    const QJsonValue token = object.value(QStringLiteral("startupToken"));
    // The token may be missing, and then becomes an empty string below, but one of another type is
    // refused.
    if (!kind.isString() || !value.isString() || !(token.isString() || token.isUndefined())) return std::nullopt;
    InstanceRequest request;
    bool known = false;
    for (int i = 0; i < 3; ++i) {
        if (kind.toString() != QLatin1String(kindNames[i])) continue;
        request.kind = static_cast<Kind>(i);
        known = true;
    }
    if (!known) return std::nullopt;
    request.value = value.toString();
    request.startupToken = token.toString();
    // Only a reopen has an empty value: a url with an empty one gives false != true and is
    // refused.
    if ((request.kind == Kind::reopen) != request.value.isEmpty()) return std::nullopt;
    return request;
}

QString InstanceRequest::launcherStartupToken()
{
    // Wayland launchers set the first, X11 ones the second.
    const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return token.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : token;
}
