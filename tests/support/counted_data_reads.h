#pragma once

#include "engine/made_result_verdicts.h"
#include "platform/file_version.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <memory>

// The real data readers, counting the bytes of every file they read to its end (a comparison that answers
// reads both files whole unless they differ, a checksum reads its file whole).
struct CountedDataReads {
    std::shared_ptr<std::atomic<qint64>> bytes = std::make_shared<std::atomic<qint64>>(0);

    qint64 read() const { return bytes->load(); }

    MadeResultVerdicts::Readers readers() const
    {
        return {
            [bytes = bytes](const QString &first, const QString &second, const zavik::CancellationToken &cancellation) {
                const std::optional<bool> same = zavik::haveSameData(first, second, cancellation);
                if (same) *bytes += QFileInfo(first).size() + QFileInfo(second).size();
                return same;
            },
            [bytes = bytes](const QString &path, const zavik::CancellationToken &cancellation) {
                const std::optional<zavik::DataChecksum> sum = zavik::dataChecksum(path, cancellation);
                if (sum) *bytes += sum->byteSize;
                return sum;
            }};
    }
};

// Waits until the clock that stamps changes has stepped past the last change of every file at `paths`:
// only then is a verdict on them kept. One step of that clock is a few milliseconds at most.
inline void letChangesSettle(const QStringList &paths)
{
    qint64 latest = 0;
    for (const QString &path : paths)
        if (const auto version = zavik::regularFileVersion(path))
            latest = std::max(latest, version->changedNanoseconds);
    while (zavik::changeClockNanoseconds() <= latest) {
    }
}
