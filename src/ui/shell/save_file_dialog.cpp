/*
 * Opens a save dialog without blocking and reports the path through a future. The dialog owns
 * itself and is deleted on closing; its finished signal delivers the answer, and its destruction
 * delivers a cancel if no answer came before. Both handlers share one promise, and whichever comes
 * first settles it. A proxy model in front of the dialog's file model rewrites the size and date
 * columns.
 */
#include "ui/shell/save_file_dialog.h"

#include "model/standardized_path.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPromise>
#include <QWindow>

#include <memory>

namespace {

// The dialog's file model writes dates and sizes in the system's locale, whatever Zavik's language: this
// writes them in the default locale, which follows it.
class LocalizedFileDetails : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // Only displayed text is replaced; icons, alignment and other roles pass through, as does
        // everything when the source is not a file system model.
        if (role != Qt::DisplayRole || !files) return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case sizeColumn:
            // A folder keeps whatever the model shows for it, as its size would say nothing about
            // its contents.
            if (files->isDir(source)) break;
            return QLocale().formattedDataSize(files->size(source));
        case dateColumn:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int sizeColumn = 1;
    static constexpr int dateColumn = 3;
};

} // namespace

QFuture<std::optional<QString>> askForFileToSave(const SystemDialogRequest &request, const QUrl &startFolder,
                                                 QWindow *over)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> future = promise->future();

    // Has no parent widget, so WA_DeleteOnClose below is what frees it.
    auto *dialog = new QFileDialog(nullptr, request.title, startFolder.toLocalFile());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setProxyModel(new LocalizedFileDetails(dialog));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.nameFilters.isEmpty()) dialog->setNameFilters(request.nameFilters);
    if (!request.defaultSuffix.isEmpty()) dialog->setDefaultSuffix(request.defaultSuffix);
    if (!request.acceptLabel.isEmpty()) dialog->setLabelText(QFileDialog::Accept, request.acceptLabel);
    if (!request.proposedName.isEmpty()) dialog->selectFile(request.proposedName);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (over) {
        dialog->winId(); // makes the native window, to be kept above the one the user works in
        if (QWindow *window = dialog->windowHandle()) window->setTransientParent(over);
    }
    // Closed without an answer (the program quitting) counts as cancelled.
    QObject::connect(dialog, &QObject::destroyed, [promise] {
        // Destruction also follows an ordinary close, where the finished handler has already
        // answered; without this check a second result would be attempted. By now the QFileDialog
        // part is gone, hence only the promise is captured.
        if (promise->future().isFinished()) return;
        promise->addResult(std::nullopt);
        promise->finish();
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [promise, dialog](int result) {
        if (promise->future().isFinished()) return;
        const QStringList chosen = dialog->selectedFiles();
        std::optional<QString> path;
        // Acceptance alone is not enough: an empty selection leaves the path unset and so reads as
        // a cancel.
        if (result == QDialog::Accepted && !chosen.isEmpty() && !chosen.first().isEmpty())
            path = zavik::standardizedPath(chosen.first());
        promise->addResult(std::move(path));
        promise->finish();
    });
    // Returns at once, so the caller gets a future that is still pending.
    dialog->open();
    return future;
}
