#pragma once

#include "e2e_desktop/accessibility_bus.h"
#include "e2e_desktop/x_display.h"
#include "e2e_desktop/zavik_program.h"
#include "model/zavik_language.h"
#include "support/fake_file_chooser.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// What a user waits for at most before deciding that nothing happens.
inline constexpr int patienceMs = 20'000;
// A window whose most common colour covers more than this was not drawn.
inline constexpr double undrawnShare = 0.97;

// The session a journey meets, from ZAVIK_E2E_JOURNEY: its name, the user's language and the renderer.
struct Journey {
    QString name;
    ZavikLanguage language = ZavikLanguage::english;
    QString languageVariable;
    QString renderer; // empty: the program's own choice
};
Journey journeyFromEnvironment();

QByteArray digestOf(const QString &path);
// The user's own files and folders below `root`, by their paths relative to it: not the program's data
// and settings (hidden folders) nor the session's runtime folder.
QStringList userEntriesBelow(const QString &root, QDir::Filters kind);
// Every file of the user's below `root`, with its content's digest.
QMap<QString, QByteArray> filesBelow(const QString &root);

// The built program in a home of its own on a desktop, seen and touched only as a user sees and touches it:
// the accessibility tree a screen reader reads, clicks and keys through the X server, the screen's pixels
// and the files on disk. Each journey derives from it and walks one road.
class DesktopJourney : public QObject {
public:
    DesktopJourney();

protected:
    Journey m_journey = journeyFromEnvironment();
    QTemporaryDir m_home;
    std::unique_ptr<ZavikProgram> m_program;
    std::optional<AccessibilityBus> m_bus;
    std::optional<AccessibleNode> m_application;
    QDBusConnection m_portalBus;
    std::unique_ptr<FakeFileChooser> m_chooser;

    // The desktop's buses, the file chooser and the program, not yet started; empty when all is ready, else
    // what is missing.
    QString prepareDesktop();
    // Ends the program if it still runs and gives up the file chooser.
    void leaveDesktop();
    // Another computer's program from here on: `home` is its home, and it is not yet started. The program
    // before must have ended.
    void useHome(const QString &home);

    QString homePath(const QString &relative) const { return QDir(m_home.path()).filePath(relative); }
    // A file of the user's, with its folders; false when it could not be written.
    bool writeHomeFile(const QString &relative, const QByteArray &content) const;
    QString phrase(const QString &source, const QVariantList &arguments = {}) const;

    // The program's accessibility tree, once it has registered on the bus.
    bool waitForApplication();
    // Starts the program on a desktop without a tray and goes through its first-start steps with the
    // folders it offers, into the main window, which it returns; none when a step did not come.
    std::optional<AccessibleNode> startThroughOnboarding();
    // Ends the session as a logout does; what went wrong on the way (an exit status other than 0, what the
    // views warned of), empty when nothing did.
    QString endSession();
    AccessibleSnapshot seen() const { return m_bus->snapshot(*m_application); }
    // What a failed start leaves to read: the accessibility tree, or the program's error output where it never
    // reached the bus.
    QString startReport() { return m_application ? seen().dump() : m_program->errorOutput(); }

    enum class Greyed { allowed, waitedOut };
    // The first showing object of that name (and role), once it shows.
    std::optional<AccessibleEntry> waitFor(const QString &name, const QString &role = {}, int timeoutMs = patienceMs,
                                           Greyed greyed = Greyed::allowed);
    // True once nothing of that name (and role) shows any more.
    bool waitForGone(const QString &name, const QString &role = {}, int timeoutMs = patienceMs);

    // Where the control comes to rest: one that has just appeared may still be moving into place (a page
    // rising in, a row laying out its new buttons), and a press would land beside it.
    QRect restingArea(const AccessibleNode &node) const;
    bool clickAt(const AccessibleNode &node) const;
    // A click where the control shows, as a user's pointer would, once it is no longer greyed out; false when
    // it is not there to click.
    bool click(const QString &name, const QString &role = {});
    // The last of several controls of one name: the newest card's, say.
    bool clickLast(const QString &name);
    // Into the text field of that name (its placeholder or label), replacing what it holds, then on to the
    // next control as a user commits a field.
    bool typeInto(const QString &name, const QString &text);

    // The open Dry Run's rows: each a file, described by its destination.
    QList<AccessibleEntry> planRows() const { return seen().withRole(QStringLiteral("list item")); }
    // Releases the protected plans of the open Dry Run as a user does, with the box on each held row's hold
    // line, scrolling on with the wheel until `count` are released; the number released.
    int releaseProtectedPlans(int count);

    // The showing top-level windows of the program, with their titles.
    QList<AccessibleEntry> windows() const;
    std::optional<AccessibleNode> waitForWindow(const QString &title = {});

    // The window's pixels as the X server shows them, kept as the step's screenshot.
    QImage screenshot(const AccessibleNode &window, const QString &step);
    // The window drawn within a user's patience: the share of its most common colour.
    double drawnShare(const AccessibleNode &window, const QString &step, int timeoutMs = 5'000);

    // What the program's views printed as warnings (a binding loop on a real desktop shows only here).
    QStringList viewWarnings();
};
