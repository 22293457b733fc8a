#include "model/duplicate_file_group.h"

#include <algorithm>
#include <limits>

// Sizes this large never occur; saturating keeps the order sensible instead of wrapping around.
static qint64 saturated(bool overflowed, qint64 value, bool positive)
{
    if (!overflowed) return value;
    return positive ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 DuplicateFileGroup::reclaimableBytes() const
{
    const qint64 copies = files.size() - 1;
    qint64 product = 0;
    const bool overflowed = __builtin_mul_overflow(copies, byteSize, &product);
    product = saturated(overflowed, product, (copies < 0) == (byteSize < 0));
    return std::max<qint64>(product, 0);
}

bool DuplicateFileGroup::comesBefore(const DuplicateFileGroup &a, const DuplicateFileGroup &b)
{
    return a.reclaimableBytes() > b.reclaimableBytes();
}

void DuplicateFileGroup::sort(QList<DuplicateFileGroup> &groups)
{
    std::stable_sort(groups.begin(), groups.end(), comesBefore);
}

qint64 SimilarFileGroup::totalByteSize() const
{
    qint64 sum = 0;
    for (const FileRecord &file : files) {
        qint64 next = 0;
        const bool overflowed = __builtin_add_overflow(sum, file.byteSize, &next);
        sum = saturated(overflowed, next, file.byteSize > 0);
    }
    return sum;
}

bool SimilarFileGroup::comesBefore(const SimilarFileGroup &a, const SimilarFileGroup &b)
{
    return a.totalByteSize() > b.totalByteSize();
}

void SimilarFileGroup::sort(QList<SimilarFileGroup> &groups)
{
    std::stable_sort(groups.begin(), groups.end(), comesBefore);
}
