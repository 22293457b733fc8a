#include "model/trash_duplicate_suffix.h"

#include <QRegularExpression>

QString removingTrashDuplicateSuffix(const QString &name)
{
    static const QRegularExpression timeSuffix(QStringLiteral(R"( \d{1,2}[\.-]\d{1,2}[\.-]\d{1,2}$)"));
    static const QRegularExpression millisecondSuffix(QStringLiteral(R"( \d{1,2}-\d{1,2}-\d{1,2}-\d{1,3}$)"));
    QString result = name;
    result.remove(timeSuffix);
    result.remove(millisecondSuffix);
    return result;
}
