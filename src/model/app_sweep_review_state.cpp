#include "model/app_sweep_review_state.h"

#include <QtNumeric>

QList<AppResidualItem> AppSweepReviewState::items() const
{
    QList<AppResidualItem> all;
    for (const AppResidualRecord &record : records)
        all.append(record.items);
    return all;
}

qint64 AppSweepReviewState::totalBytes() const
{
    qint64 total = 0;
    for (const AppResidualRecord &record : records)
        for (const AppResidualItem &item : record.items)
            if (qAddOverflow(total, item.byteSize, &total)) return std::numeric_limits<qint64>::max();
    return total;
}
