#pragma once

#include <QtGlobal>

// Makes room for `count` items, with an eighth more when the list has to grow. Reserving exactly what a
// batch adds reallocates a long list at every batch; this keeps growth amortised while a list of
// 100,000 records keeps little spare room.
template <typename List> void reserveWithHeadroom(List &list, qsizetype count)
{
    if (list.capacity() >= count) return;
    list.reserve(count + count / 8);
}
