/*
 * Backs a strip that suggests source applications from a fixed list of names and from a background
 * search of the installed ones. The selection comes in from the host through setSelection and goes
 * out only as a proposed value through selectionEdited, so chips and label follow once the host
 * hands that value back. A name picked through the file dialog ends in select, like a directly
 * chosen one. The search function is shared by the whole process, while each strip keeps its own
 * watcher and result list.
 */
#include "ui/editor/source_application_suggestions.h"

#include "model/zavik_localizer.h"
#include "ui/editor/source_application_selection.h"
#include "ui/shell/system_dialogs_singleton.h"

#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

SourceApplicationSuggestions::Discovery realDiscovery()
{
    return [](int limit, ZavikLanguage language) {
        // Both arguments are captured by value because the worker runs after this call has
        // returned.
        return QtConcurrent::run([limit, language] { return InstalledApplications::discover(limit, language); });
    };
}

SourceApplicationSuggestions::Discovery &currentDiscovery()
{
    // Built at the first call and handed out by reference, so that setDiscovery can replace it in
    // place.
    static SourceApplicationSuggestions::Discovery discovery = realDiscovery();
    return discovery;
}

} // namespace

SourceApplicationSuggestions::SourceApplicationSuggestions(QObject *parent) : QObject(parent)
{
    // Connected before any future is set, so that even a search that finishes at once is noticed.
    connect(&m_discovery, &QFutureWatcherBase::finished, this, [this] {
        QStringList names;
        // A cancelled search can finish without a result, and there is then nothing to read. The
        // list stays empty, which lets discoverIfNeeded search again.
        if (m_discovery.future().resultCount() > 0)
            for (const InstalledApplication &application : m_discovery.result())
                names.append(application.displayName);
        // Cut here as well, since a replaced discovery may ignore its limit: 95 names become the
        // first 80.
        if (names.size() > menuLimit) names.resize(menuLimit);
        m_installed = names;
        Q_EMIT installedApplicationsChanged();
        Q_EMIT isDiscoveringChanged();
    });
}

void SourceApplicationSuggestions::setDiscovery(Discovery discovery)
{
    // Affects later searches only; one already running keeps its future and still delivers.
    currentDiscovery() = discovery ? std::move(discovery) : realDiscovery();
}

void SourceApplicationSuggestions::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    // Without this, language changes of the old store would go on refreshing this strip.
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        connect(m_store, &ZavikStore::appLanguageChanged, this, [this] {
            // Both signals are needed: texts is notified by storeChanged, the chips and the menu
            // label by chipsChanged, and all of them hold translated phrases.
            Q_EMIT storeChanged();
            Q_EMIT chipsChanged();
        });
    Q_EMIT storeChanged();
    Q_EMIT chipsChanged();
}

void SourceApplicationSuggestions::setSelection(const QString &selection)
{
    if (m_selection == selection) return;
    m_selection = selection;
    Q_EMIT selectionChanged();
    Q_EMIT chipsChanged();
}

ZavikLanguage SourceApplicationSuggestions::language() const
{
    return m_store ? m_store->appLanguage() : ZavikLanguage::system;
}

QStringList SourceApplicationSuggestions::fixedSuggestions() const
{
    // The screenshot programs of the Linux desktops, by their own names; the system's screenshots (recognised
    // by their file names) go by the name the scanner gives them in the user's language.
    return BuiltInRuleDefaults::screenshotApplications() +
           QStringList{ZavikLocalizer::phrase(u"系统截图"_s, language())};
}

QVariantList SourceApplicationSuggestions::chips() const
{
    QVariantList chips;
    for (const QString &name : fixedSuggestions())
        chips.append(
            QVariantMap{{u"title"_s, name}, {u"isSelected"_s, sourceApplicationIsSelected(m_selection, name)}});
    return chips;
}

QString SourceApplicationSuggestions::menuLabel() const
{
    // The whole value as stored, spaces and separators included: the label shows what is there.
    return m_selection.isEmpty() ? ZavikLocalizer::phrase(u"选择应用"_s, language())
                                 : ZavikLocalizer::phrase(u"当前：%@"_s, language(), {m_selection});
}

QVariantMap SourceApplicationSuggestions::texts() const
{
    return {{u"installedHeader"_s, ZavikLocalizer::phrase(u"已安装应用"_s, language())},
            {u"chooseOther"_s, ZavikLocalizer::phrase(u"选择其他应用..."_s, language())}};
}

void SourceApplicationSuggestions::select(const QString &name)
{
    // No value means nothing to announce. In either case m_selection is left alone until the host
    // calls setSelection.
    if (const std::optional<QString> value = sourceApplicationSelecting(m_selection, name))
        Q_EMIT selectionEdited(*value);
}

void SourceApplicationSuggestions::discoverIfNeeded()
{
    // A search that found nothing is tried again the next time the menu button shows.
    if (!m_installed.isEmpty() || m_discovery.isRunning()) return;
    m_discovery.setFuture(currentDiscovery()(menuLimit, language()));
    Q_EMIT isDiscoveringChanged();
}

void SourceApplicationSuggestions::chooseApplication()
{
    SystemDialogs *dialogs = SystemDialogsSingleton::instance();
    if (!dialogs) return;
    SystemDialogRequest request;
    request.nameFilters = {u"*.desktop"_s};
    const QString start = InstalledApplications::systemApplicationsFolder();
    // With no known applications folder, the request keeps its default start folder.
    if (!start.isEmpty()) request.startFolder = QUrl::fromLocalFile(start);
    // The dialog answers on the GUI thread; a strip removed meanwhile is not there to select anything.
    dialogs->openFile(request).then([strip = QPointer(this)](std::optional<QString> path) {
        // The language is read when the dialog answers, so a change made while it was open counts.
        if (strip && path) strip->select(InstalledApplications::displayName(*path, strip->language()));
    });
}
