/*
 * Follows planned files through the review queue by bare file name, the key shared by the source,
 * digest and destination maps, so no two planned files may have the same name. Files are written
 * first, then destinations read from the rows while the queue still shows them, held plans
 * released, and the disk compared after the run.
 */
#include "e2e_desktop/review_queue_journey.h"

#include <QDir>
#include <QFile>
#include <QTest>

bool ReviewQueueJourney::writePlannedFile(const QString &relative, const QByteArray &content)
{
    if (!writeHomeFile(relative, content)) return false;
    const QString name = QFileInfo(relative).fileName();
    m_sources.insert(name, homePath(relative));
    m_digests.insert(name, digestOf(homePath(relative)));
    return true;
}

QList<AccessibleEntry> ReviewQueueJourney::plannedRows() const
{
    QList<AccessibleEntry> rows;
    for (const AccessibleEntry &row : seen().withRole(QStringLiteral("check box")))
        if (m_sources.contains(row.name)) rows.append(row);
    return rows;
}

bool ReviewQueueJourney::readDestinations()
{
    for (const AccessibleEntry &row : plannedRows()) {
        // Takes all after the first arrow: "Downloads → Docs/PDF" gives "Docs/PDF", and a
        // description without an arrow gives an empty string.
        const QString destinationFolder = row.description.section(QStringLiteral(" → "), 1);
        if (destinationFolder.isEmpty()) return false;
        m_destinations.insert(row.name, QDir(destinationFolder).filePath(row.name));
    }
    return m_destinations.size() == m_sources.size();
}

QString ReviewQueueJourney::heldText() const
{
    return phrase(QStringLiteral("已跳过 · 新目录，尚未确认"));
}

QString ReviewQueueJourney::releasedText() const
{
    return phrase(QStringLiteral("新目录 · 已确认"));
}

bool ReviewQueueJourney::releaseEveryHeldPlan()
{
    for (qsizetype held = seen().named(heldText()).size(); held > 0; --held) {
        if (!clickAt(seen().named(heldText()).constFirst().node)) return false;
        // Waits for the count to drop, say from 3 to 2, before looking up the first held box
        // again; otherwise the next press could hit the same one.
        if (!QTest::qWaitFor([&] { return seen().named(heldText()).size() == held - 1; }, patienceMs)) return false;
    }
    return seen().named(releasedText()).size() == m_sources.size();
}

bool ReviewQueueJourney::arrivedAsPlanned() const
{
    for (auto it = m_destinations.cbegin(); it != m_destinations.cend(); ++it)
        if (QFile::exists(m_sources.value(it.key())) || digestOf(it.value()) != m_digests.value(it.key())) return false;
    // Without destinations the loop checks nothing, so an empty map counts as failure.
    return !m_destinations.isEmpty();
}
