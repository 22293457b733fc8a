#include "ui/shell/save_file_dialog.h"

#include "model/standardized_path.h"

#include <QFileDialog>
#include <QPromise>
#include <QWindow>

#include <memory>

QFuture<std::optional<QString>> askForFileToSave(const SystemDialogRequest &request, const QUrl &startFolder,
                                                 QWindow *over)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> future = promise->future();

    auto *dialog = new QFileDialog(nullptr, request.title, startFolder.toLocalFile());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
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
        if (promise->future().isFinished()) return;
        promise->addResult(std::nullopt);
        promise->finish();
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [promise, dialog](int result) {
        if (promise->future().isFinished()) return;
        const QStringList chosen = dialog->selectedFiles();
        std::optional<QString> path;
        if (result == QDialog::Accepted && !chosen.isEmpty() && !chosen.first().isEmpty())
            path = zavik::standardizedPath(chosen.first());
        promise->addResult(std::move(path));
        promise->finish();
    });
    dialog->open();
    return future;
}
