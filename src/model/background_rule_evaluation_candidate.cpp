#include "model/background_rule_evaluation_candidate.h"

using namespace zavik;

QJsonObject BackgroundRuleEvaluationCandidate::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("fileURL"), fileURL)
        .set(QStringLiteral("folderURL"), folderURL)
        .set(QStringLiteral("kind"), kind)
        .object();
}

Decoded<BackgroundRuleEvaluationCandidate> BackgroundRuleEvaluationCandidate::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("BackgroundRuleEvaluationCandidate"));
    BackgroundRuleEvaluationCandidate candidate;
    reader.required(QStringLiteral("fileURL"), candidate.fileURL);
    reader.required(QStringLiteral("folderURL"), candidate.folderURL);
    reader.required(QStringLiteral("kind"), candidate.kind);
    return reader.finish(std::move(candidate));
}
