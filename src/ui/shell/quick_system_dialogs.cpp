/*
 * Shows open, save and folder dialogs, one per question, and hands each answer back as a future.
 * Opening one file or one folder goes through a small QML component built from source text, with a
 * DialogReply child that turns its signals into the answer; saving is passed on to
 * askForFileToSave, and choosing several folders to the portal chooser. A chosen path is
 * remembered, and the next question without a start folder of its own can begin there. The futures
 * complete from the event loop, except that a dialog that cannot be created answers at once with
 * nothing.
 */
#include "ui/shell/quick_system_dialogs.h"

#include "model/standardized_path.h"
#include "ui/shell/portal_folder_chooser.h"
#include "ui/shell/save_file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QWindow>

#include <functional>
#include <memory>

Q_LOGGING_CATEGORY(lcSystemDialogs, "cc.vessam.zavik.SystemDialogs")

namespace {

// The source has no properties filled in, since present() sets them on the created object. Saving
// must not get here: present() branches off before it asks for a source.
QByteArray componentSource(SystemDialogs::Kind kind)
{
    switch (kind) {
    case SystemDialogs::Kind::chooseFolder:
        return "import QtQuick.Dialogs\nFolderDialog {}\n";
    case SystemDialogs::Kind::openFile:
        return "import QtQuick.Dialogs\nFileDialog { fileMode: FileDialog.OpenFile }\n";
    case SystemDialogs::Kind::saveFile:
        break; // askForFileToSave
    }
    Q_UNREACHABLE();
}

// Qt's own dialogs draw inside a window: the one the user is working in.
QWindow *hostWindow()
{
    if (QWindow *focused = QGuiApplication::focusWindow()) return focused;
    // With no window focused, the first visible top-level window will do. If there is none either,
    // the null result makes present() leave parentWindow unset.
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->isVisible()) return window;
    return nullptr;
}

// Turns one dialog's accepted or rejected signal into its answer, then lets the dialog go. A dialog
// destroyed unanswered (the program closing) answers as cancelled.
class DialogReply : public QObject {
    Q_OBJECT

public:
    using Answer = std::function<void(std::optional<QString>)>;

    // Being a child of the dialog, the reply is deleted with it, which is how an unanswered dialog
    // reaches finish(). The property name is kept as a bare pointer, so it has to be a string that
    // outlives the dialog, such as a literal.
    DialogReply(QObject *dialog, const char *chosenProperty, Answer answer)
        : QObject(dialog), m_dialog(dialog), m_chosenProperty(chosenProperty), m_answer(std::move(answer))
    {
    }
    ~DialogReply() override { finish(std::nullopt); }

public Q_SLOTS:
    void accept()
    {
        // Read while the dialog still exists, and only on acceptance. A URL that is not a local
        // file counts as cancelled.
        const QUrl chosen = m_dialog->property(m_chosenProperty).toUrl();
        // Standardized: the dialog names a folder right under the root as "//name".
        finish(chosen.isLocalFile() ? std::optional(zavik::standardizedPath(chosen.toLocalFile())) : std::nullopt);
        m_dialog->deleteLater();
    }
    void reject()
    {
        finish(std::nullopt);
        m_dialog->deleteLater();
    }

private:
    void finish(std::optional<QString> path)
    {
        // The callback is taken out before it runs, so it runs at most once: after accept() the
        // deferred deletion calls finish() again from the destructor and finds nothing to call.
        // Without this the promise would be finished twice.
        if (Answer answer = std::exchange(m_answer, nullptr)) answer(std::move(path));
    }

    QObject *m_dialog;
    const char *m_chosenProperty;
    Answer m_answer;
};

} // namespace

QuickSystemDialogs::QuickSystemDialogs(QQmlEngine &engine, QObject *parent) : SystemDialogs(parent), m_engine(engine)
{
}

QFuture<std::optional<QString>> QuickSystemDialogs::present(Kind kind, const SystemDialogRequest &request)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    QFuture<std::optional<QString>> future = promise->future();
    promise->start();
    const auto answer = [promise, self = QPointer(this), kind](std::optional<QString> path) {
        // Remembered before the promise finishes, so code reacting to the answer that opens
        // another dialog already gets the new folder. The guarded pointer covers an answer
        // arriving after this object is gone.
        if (path && self) self->remember(*path, kind);
        promise->addResult(std::move(path));
        promise->finish();
    };

    if (kind == Kind::saveFile) {
        askForFileToSave(request, dialogStartFolder(request.startFolder, m_lastFolder), hostWindow())
            .then(QtFuture::Launch::Sync, [answer](std::optional<QString> path) { answer(std::move(path)); });
        return future;
    }

    QQmlComponent component(&m_engine);
    // The text is in memory, so the component needs no file to load; the URL only serves as its
    // base address and names it in error messages.
    component.setData(componentSource(kind), QUrl(QStringLiteral("qrc:/zavik/SystemDialog.qml")));
    QObject *dialog = component.create();
    if (!dialog) {
        qCWarning(lcSystemDialogs) << "cannot create the dialog:" << component.errorString();
        answer(std::nullopt);
        return future;
    }
    // Owned from here on, so destroying this object also destroys an open dialog, and its
    // DialogReply then answers as cancelled.
    dialog->setParent(this);
    dialog->setProperty("title", request.title);
    if (!request.acceptLabel.isEmpty()) dialog->setProperty("acceptLabel", request.acceptLabel);
    const QUrl start = dialogStartFolder(request.startFolder, m_lastFolder);
    dialog->setProperty("currentFolder", start);
    if (kind != Kind::chooseFolder) {
        if (!request.nameFilters.isEmpty()) dialog->setProperty("nameFilters", request.nameFilters);
        if (!request.defaultSuffix.isEmpty()) dialog->setProperty("defaultSuffix", request.defaultSuffix);
        if (!request.proposedName.isEmpty())
            dialog->setProperty("selectedFile",
                                QUrl::fromLocalFile(QDir(start.toLocalFile()).filePath(request.proposedName)));
    }
    if (QWindow *window = hostWindow()) dialog->setProperty("parentWindow", QVariant::fromValue(window));

    auto *reply = new DialogReply(dialog, kind == Kind::chooseFolder ? "selectedFolder" : "selectedFile", answer);
    QObject::connect(dialog, SIGNAL(accepted()), reply, SLOT(accept()));
    QObject::connect(dialog, SIGNAL(rejected()), reply, SLOT(reject()));
    // Opened last, after the properties are set and both signals are connected. The dialog is
    // known only as a QObject, so its method is called by name.
    QMetaObject::invokeMethod(dialog, "open");
    return future;
}

QFuture<std::optional<QStringList>> QuickSystemDialogs::presentFolders(const SystemDialogRequest &request)
{
    QPointer<QuickSystemDialogs> self(this);
    SystemDialogRequest started = request;
    // Resolved once here, so the portal and the fallback dialog open in the same folder.
    started.startFolder = dialogStartFolder(request.startFolder, m_lastFolder);
    return PortalFolderChooser()
        .choose(started,
                [self](const SystemDialogRequest &asked) {
                    if (!self) return QtFuture::makeReadyFuture(std::optional<QStringList>());
                    // Named with its class to bypass virtual dispatch: a plain call would land in
                    // this override again and ask the portal once more.
                    return self->SystemDialogs::presentFolders(asked);
                })
        .then(this, [this](std::optional<QStringList> paths) {
            // Only the first of several folders is remembered: /a/x and /b/y leave /a/x. With this
            // object as context, the step is dropped if the object is destroyed first.
            if (paths && !paths->isEmpty()) remember(paths->first(), Kind::chooseFolder);
            return paths;
        });
}

void QuickSystemDialogs::remember(const QString &chosenPath, Kind kind)
{
    m_lastFolder = kind == Kind::chooseFolder ? chosenPath : QFileInfo(chosenPath).path();
}

#include "quick_system_dialogs.moc"
