#include "model/trash_record.h"

QString TrashRecord::id() const
{
    return zavik::standardizedPath(url);
}
