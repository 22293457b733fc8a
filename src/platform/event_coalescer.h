#pragma once

// Collects reported paths for one latency: a path's flags are OR-ed into one report, paths keep the
// order they were first seen in, and the whole collection is due one latency after its first path.

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace zavik {

struct FileEventReport {
    QString path;
    quint32 flags = 0;
    // For a file renamed within the watched trees with both halves seen: where it was before.
    QString previousPath;
    bool operator==(const FileEventReport &) const = default;
};

class EventCoalescer {
public:
    using Clock = std::chrono::steady_clock;

    explicit EventCoalescer(std::chrono::milliseconds latency) : m_latency(latency) {}

    void add(const QString &path, quint32 flags, Clock::time_point now, const QString &previousPath = {});
    // When the collected reports are due; none while nothing is collected.
    std::optional<Clock::time_point> deadline() const;
    // The collected reports when due (all of them), else nothing.
    QList<FileEventReport> takeDue(Clock::time_point now);

private:
    std::chrono::milliseconds m_latency;
    QList<FileEventReport> m_reports;
    QHash<QString, qsizetype> m_indexByPath;
    std::optional<Clock::time_point> m_deadline;
};

} // namespace zavik
