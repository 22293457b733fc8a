#include "scanning/source_application.h"

#include "model/desktop_screenshot_names.h"
#include "model/path_components.h"
#include "model/zavik_localizer.h"
#include "platform/directory_listing.h"

#include <QFile>
#include <QStringMatcher>

#include <array>

namespace {

// Tools that put their own name in a file's name; the desktops' screenshots are named in their language.
struct ToolHint {
    const char16_t *text;
    const char16_t *application;
};

constexpr std::array toolHints{
    ToolHint{u"cleanshot", u"CleanShot X"}, ToolHint{u"shottr", u"Shottr"},     ToolHint{u"xnip", u"Xnip"},
    ToolHint{u"ishot", u"iShot"},           ToolHint{u"snipaste", u"Snipaste"},
};

struct ScreenshotHint {
    QStringMatcher matcher;
    std::optional<QString> application; // nothing: the desktop's own screenshot tool
};

bool hasPdfExtension(const QString &path)
{
    return zavik::pathExtension(path).compare(u"pdf", Qt::CaseInsensitive) == 0;
}

std::optional<QString> trimmedNonEmpty(const std::optional<QString> &candidate)
{
    if (!candidate) return std::nullopt;
    QString trimmed = candidate->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

} // namespace

namespace SourceApplication {

std::optional<QString> sourceApplication(const QString &path, const PdfReader &readPdf)
{
    // The size only gates the PDF lookup, so only a PDF needs it read.
    qint64 size = 0;
    if (hasPdfExtension(path))
        if (const auto status = zavik::itemStatus(QFile::encodeName(path), true)) size = status->byteSize;
    const std::optional<QString> candidates[] = {spotlightCreator(path), pdfCreator(path, size, readPdf),
                                                 filenameSourceHint(path)};
    for (const auto &candidate : candidates)
        if (auto value = trimmedNonEmpty(candidate)) return value;
    return std::nullopt;
}

std::optional<QString> spotlightCreator(const QString &)
{
    return std::nullopt;
}

std::optional<QString> pdfCreator(const QString &path, qint64 byteSize, const PdfReader &readPdf)
{
    if (!hasPdfExtension(path) || byteSize > pdfByteLimit || !zavik::hasPdfHeader(path)) return std::nullopt;
    return readPdf(path);
}

std::optional<QString> filenameSourceHint(const QString &path)
{
    // Every file name of a scan is searched for every hint: matchers keep their tables from one search to the next.
    static const QList<ScreenshotHint> hints = [] {
        QList<ScreenshotHint> built;
        for (const ToolHint &tool : toolHints)
            built.append({QStringMatcher(QStringView(tool.text), Qt::CaseInsensitive), QString::fromUtf16(tool.application)});
        for (const QString &name : allDesktopScreenshotNames())
            built.append({QStringMatcher(name, Qt::CaseInsensitive), std::nullopt});
        return built;
    }();
    const QString base = zavik::splitFileName(path).base;
    for (const ScreenshotHint &hint : hints) {
        if (hint.matcher.indexIn(base) < 0) continue;
        return hint.application ? *hint.application
                                : ZavikLocalizer::phrase(QStringLiteral("系统截图"), ZavikLanguage::system);
    }
    return std::nullopt;
}

} // namespace SourceApplication

SourceApplicationCache::SourceApplicationCache(Lookup lookup) : m_lookup(std::move(lookup))
{
    if (!m_lookup) m_lookup = [](const QString &path) { return SourceApplication::sourceApplication(path); };
}

SourceApplicationCache &SourceApplicationCache::shared()
{
    static SourceApplicationCache cache;
    return cache;
}

std::optional<QString> SourceApplicationCache::cachedSourceApplication(const QString &path,
                                                                       const std::optional<QDateTime> &modifiedAt,
                                                                       std::optional<qint64> byteSize)
{
    // Milliseconds are the finest a date holds here, so any change of the date changes this text.
    const QString identity = QString::number(modifiedAt ? modifiedAt->toMSecsSinceEpoch() : 0) + QLatin1Char('|') +
                             QString::number(byteSize.value_or(-1));
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_entries.find(path);
        if (it != m_entries.end() && it->second.identity == identity) return it->second.value;
    }
    std::optional<QString> value = m_lookup(path);
    QMutexLocker locker(&m_lock);
    m_entries.insert_or_assign(path, Entry{identity, value});
    if (qsizetype(m_entries.size()) > capacity) {
        qsizetype removed = 0;
        for (auto it = m_entries.begin(); it != m_entries.end() && removed < trimCount; ++removed)
            it = m_entries.erase(it);
    }
    return value;
}

qsizetype SourceApplicationCache::count() const
{
    QMutexLocker locker(&m_lock);
    return qsizetype(m_entries.size());
}
