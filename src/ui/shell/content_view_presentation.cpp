/*
 * Stands between the main window and the store: it turns store state into page names, texts, alert
 * and toast values, and turns user actions into store calls. Store signals are relayed as this
 * object's own, so bindings read the getters again. Many operations go through the functions in
 * m_calls, while simple flags and the section are set on the store directly. A settings observer
 * exists while the store says the settings panel is open, and its callbacks end in the
 * on...Changed methods.
 */
#include "ui/shell/content_view_presentation.h"

#include "model/zavik_localizer.h"
#include "ui/shell/undo_toast_values.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {
// The sections the header's page switch selects, in its order; the dashboard shows the rules page too.
constexpr std::array switchedSections{AppSection::rules, AppSection::organize, AppSection::history};
} // namespace

ContentViewPresentation::ContentViewPresentation(QObject *parent)
    : QObject(parent)
{
}

ContentViewPresentation::~ContentViewPresentation() = default;

void ContentViewPresentation::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    // The observer was built on the old store. followSettingsPanel keeps an observer it finds, so
    // leaving this one would stop the new store from being observed.
    m_settingsObserver.reset();
    // The next activity report counts as the first one again and refreshes nothing.
    m_windowActive.reset();
    m_store = store;
    if (m_store) {
        connect(m_store, &ZavikStore::selectedSectionChanged, this, &ContentViewPresentation::pageChanged);
        connect(m_store, &ZavikStore::lastErrorChanged, this, &ContentViewPresentation::alertChanged);
        connect(m_store, &ZavikStore::undoToastChanged, this, [this] {
            // A toast that takes the place of the held one appears under the pointer: it is held too.
            if (m_isToastHeld && m_store->undoToast()) m_store->holdUndoToast(m_store->undoToast()->id, true);
            Q_EMIT toastChanged();
        });
        connect(m_store, &ZavikStore::statusMessageChanged, this, &ContentViewPresentation::statusLineChanged);
        connect(m_store, &ZavikStore::appLanguageChanged, this, [this] {
            Q_EMIT textsChanged();
            Q_EMIT toastChanged();
        });
        connect(m_store, &ZavikStore::isSettingsWindowPresentedChanged, this,
                &ContentViewPresentation::followSettingsPanel);
        // A panel that is already open in the new store sends no change signal, so its state is
        // read once here.
        followSettingsPanel();
    }
    Q_EMIT storeChanged();
    Q_EMIT pageChanged();
    Q_EMIT alertChanged();
    Q_EMIT textsChanged();
    Q_EMIT toastChanged();
    Q_EMIT statusLineChanged();
}

QString ContentViewPresentation::statusLine() const
{
    // Line breaks and runs of spaces become one space and the ends are trimmed: "a", a line break
    // and "  b " give "a b".
    return m_store ? m_store->statusMessage().simplified() : QString();
}

void ContentViewPresentation::setUpdateService(ZavikUpdateService *service)
{
    if (m_updateService == service) return;
    m_updateService = service;
    // The updateService property names storeChanged as its notify signal, so this is the right one
    // to emit.
    Q_EMIT storeChanged();
}

// The observers live exactly while the panel is shown: a closed panel reports nothing.
void ContentViewPresentation::followSettingsPanel()
{
    if (!m_store || !m_store->isSettingsWindowPresented()) {
        m_settingsObserver.reset();
        return;
    }
    // If the signal comes again while the panel is open, the running observer is kept.
    if (m_settingsObserver) return;
    m_settingsObserver = std::make_unique<SettingsObserver>(
        *m_store, SettingsObserver::Callbacks{[this] { onLaunchAtLoginChanged(); }, [this] { onPreferencesChanged(); },
                                              [this] { onRuleSyncEnabledChanged(); },
                                              [this] { onScheduledScanIntervalChanged(); },
                                              [this] { onSidebarChanged(); }});
}

QString ContentViewPresentation::page() const
{
    switch (m_store ? m_store->selectedSection() : AppSection::dashboard) {
    case AppSection::dashboard:
    case AppSection::rules: return QStringLiteral("rules");
    case AppSection::organize: return QStringLiteral("organize");
    case AppSection::history: return QStringLiteral("history");
    }
    return QStringLiteral("rules");
}

int ContentViewPresentation::pageIndex() const
{
    const AppSection section = m_store ? m_store->selectedSection() : AppSection::dashboard;
    // The dashboard is not in switchedSections, so the search below would give 3, one past the
    // last segment.
    if (section == AppSection::dashboard) return 0;
    // The position in the array is the segment: organize gives 1, history gives 2. The titles in
    // pageTitles must keep the same order.
    return static_cast<int>(std::ranges::find(switchedSections, section) - switchedSections.begin());
}

QStringList ContentViewPresentation::pageTitles() const
{
    const ZavikLanguage language = m_store ? m_store->appLanguage() : ZavikLanguage::system;
    return {ZavikLocalizer::text(ZavikLocalizationKey::rules, language),
            ZavikLocalizer::phrase(QStringLiteral("复查队列"), language),
            ZavikLocalizer::text(ZavikLocalizationKey::statusHistory, language)};
}

void ContentViewPresentation::selectPage(int index)
{
    if (!m_store || index < 0 || index >= int(switchedSections.size())) return;
    // Index 0 selects the rules section, not the dashboard, though both show segment 0.
    m_store->setSelectedSection(switchedSections[index]);
}

QString ContentViewPresentation::alertTitle() const
{
    return ZavikLocalizer::text(ZavikLocalizationKey::unableToCompleteOperation,
                                m_store ? m_store->appLanguage() : ZavikLanguage::system);
}

QString ContentViewPresentation::okText() const
{
    return ZavikLocalizer::text(ZavikLocalizationKey::ok, m_store ? m_store->appLanguage() : ZavikLanguage::system);
}

QString ContentViewPresentation::toastID() const
{
    if (!m_store || !m_store->undoToast()) return {};
    // undoToast compares this text directly, so the shown ID must come back in the same form,
    // without braces.
    return m_store->undoToast()->id.toString(QUuid::WithoutBraces);
}

QVariantMap ContentViewPresentation::toast() const
{
    if (!m_store || !m_store->undoToast()) return {};
    const ZavikUndoToastState &toast = *m_store->undoToast();
    return undoToastValues(toast, m_store->appLanguage(), m_store->canUndoSnapshot(toast.snapshotID)).toMap();
}

void ContentViewPresentation::dismissAlert()
{
    if (m_store) m_store->setLastError(std::nullopt);
}

void ContentViewPresentation::noteWindowActive(bool active)
{
    // The new state is recorded before the tests, so it is kept even when there is no store.
    const std::optional<bool> before = std::exchange(m_windowActive, active);
    // Only a change from inactive to active passes. For the reports true, true, false, true, just
    // the last one refreshes.
    if (!m_store || !before || *before == active || !active) return;
    m_calls.refreshFullDiskAccessStatus(*m_store);
    m_calls.refreshKeepAliveStatus(*m_store);
}

void ContentViewPresentation::undoToast(const QString &shownToastID)
{
    // performToastUndo takes no ID, so the match is tested here: a click on a toast that has since
    // been replaced must not undo the newer one. The empty test matters because toastID is also
    // empty when there is no toast.
    if (m_store && !shownToastID.isEmpty() && toastID() == shownToastID) m_calls.performToastUndo(*m_store);
}

void ContentViewPresentation::dismissToast(const QString &shownToastID)
{
    const QUuid id = QUuid::fromString(shownToastID);
    // Empty or malformed text parses to a null ID and is ignored.
    if (m_store && !id.isNull()) m_calls.dismissUndoToast(*m_store, id);
}

void ContentViewPresentation::holdToast(const QString &shownToastID, bool held)
{
    // Set even when the ID is unusable, because the undoToastChanged handler reads it to hold the
    // next toast as well.
    m_isToastHeld = held;
    const QUuid id = QUuid::fromString(shownToastID);
    if (m_store && !id.isNull()) m_store->holdUndoToast(id, held);
}

void ContentViewPresentation::onPreferencesChanged()
{
    if (m_store) m_calls.savePreferences(*m_store);
}

void ContentViewPresentation::onLaunchAtLoginChanged()
{
    if (m_store) m_calls.updateLaunchAtLogin(*m_store);
}

void ContentViewPresentation::onRuleSyncEnabledChanged()
{
    if (m_store) m_calls.updateRuleSyncEnabled(*m_store);
}

void ContentViewPresentation::onScheduledScanIntervalChanged()
{
    if (!m_store) return;
    // The timer is updated first, then the state is saved.
    m_calls.updateScheduledScanTimer(*m_store);
    m_calls.saveState(*m_store);
}

void ContentViewPresentation::onSidebarChanged()
{
    if (!m_store) return;
    m_calls.saveState(*m_store);
    m_calls.syncSidebarFromStore(*m_store);
}

void ContentViewPresentation::onRuleSyncNow()
{
    // With rule sync switched off, the request is dropped here.
    if (m_store && m_store->ruleSyncConfiguration().isEnabled) m_calls.syncRulesNow(*m_store);
}

void ContentViewPresentation::onCheckForUpdates()
{
    if (m_updateService) m_updateService->checkForUpdatesWithPanel();
}

void ContentViewPresentation::onOpenAbout()
{
    if (m_store) m_store->setIsAboutPresented(true);
}

void ContentViewPresentation::closeSettings()
{
    // The observer is not touched here; followSettingsPanel drops it when the store signals that
    // the panel has closed.
    if (m_store) m_store->setIsSettingsWindowPresented(false);
}

void ContentViewPresentation::closeAbout()
{
    if (m_store) m_store->setIsAboutPresented(false);
}
