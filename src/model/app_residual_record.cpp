#include "model/app_residual_record.h"

#include "model/trash_record.h"

QString AppResidualItem::id() const
{
    return zavik::standardizedPath(url);
}
