#pragma once

#include "updates/update_error.h"
#include "updates/zavik_appcast_update_parser.h"

#include <QObject>

#include <functional>
#include <optional>

// One release an updater found: what the user is shown, and the file that would be installed.
struct UpdateItem {
    QString displayVersion;
    qint64 buildNumber = 0;
    AppcastEnclosure enclosure;

    bool operator==(const UpdateItem &) const = default;
};

// The software updater the update service drives: its queries and checks, and what it reports back.
// Every signal is emitted on the thread the updater lives on (the GUI thread).
class Updater : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether this build has what checking needs (a feed and a signing key); false, no check ever starts.
    virtual bool isConfigured() const = 0;
    virtual bool canCheckForUpdates() const = 0;
    // A user-started check that shows the updater's own panel with its outcome.
    virtual void checkForUpdatesWithPanel() = 0;
    // A silent check: found or not found, then the cycle ends; nothing is downloaded.
    virtual void probeForUpdateInformation() = 0;
    // A silent check that downloads and prepares a found update when automatic downloads are on.
    virtual void checkForUpdatesInBackground() = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool on) = 0;

Q_SIGNALS:
    void foundValidUpdate(const UpdateItem &item);
    void willDownloadUpdate(const UpdateItem &item);
    void didDownloadUpdate(const UpdateItem &item);
    void failedToDownloadUpdate(const UpdateItem &item, const UpdateError &error);
    void userCancelledDownload();
    void willExtractUpdate(const UpdateItem &item);
    void didExtractUpdate(const UpdateItem &item);
    // A prepared update: the receiver (connected directly) sets `*accepted` to keep `installNow`, which
    // installs the update at once and restarts; accepted, the update is also put in place at quit.
    void installOnQuitOffered(const UpdateItem &item, const std::function<void()> &installNow, bool *accepted);
    void noUpdateFound();
    void updateCycleAborted(const UpdateError &error);
    void updateCycleFinished(const std::optional<UpdateError> &error);
    // Installing failed; nothing was replaced.
    void installationFailed(const UpdateError &error);
    // From the updater's panel: an update is about to be shown, the user acted on it, the panel closes.
    void willShowUpdate(const UpdateItem &item);
    void userAttendedToUpdate(const UpdateItem &item);
    void updateSessionWillEnd();
    // The panel's download button: the update service starts its own (badge) download.
    void downloadRequested();
};
