#pragma once

#include "ui/shell/system_dialogs.h"

#include <QList>
#include <QPromise>

#include <memory>

// Dialogs that ask nobody: each question is recorded and waits until the test answers it, oldest first.
class FakeSystemDialogs : public SystemDialogs {
public:
    struct Question {
        Kind kind;
        SystemDialogRequest request;
    };

    QList<Question> asked;

    int waiting() const { return int(m_pending.size()); }
    // Answers the oldest open question with a path, or as cancelled.
    void answer(std::optional<QString> path) { answerOldest(m_pending, std::move(path)); }
    void cancel() { answer(std::nullopt); }

    // With this set, a chooser of several folders waits for `answerFolders` instead of `answer`.
    bool choosesSeveralFolders = false;
    int waitingFolderChoosers() const { return int(m_pendingFolders.size()); }
    void answerFolders(std::optional<QStringList> paths) { answerOldest(m_pendingFolders, std::move(paths)); }

protected:
    QFuture<std::optional<QString>> present(Kind kind, const SystemDialogRequest &request) override
    {
        asked.append({kind, request});
        return waitIn(m_pending);
    }
    QFuture<std::optional<QStringList>> presentFolders(const SystemDialogRequest &request) override
    {
        if (!choosesSeveralFolders) return SystemDialogs::presentFolders(request);
        asked.append({Kind::chooseFolder, request});
        return waitIn(m_pendingFolders);
    }

private:
    template <typename T> using Pending = QList<std::shared_ptr<QPromise<T>>>;

    template <typename T> static QFuture<T> waitIn(Pending<T> &pending)
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        pending.append(promise);
        return promise->future();
    }
    template <typename T> static void answerOldest(Pending<T> &pending, T value)
    {
        Q_ASSERT(!pending.isEmpty());
        const std::shared_ptr<QPromise<T>> promise = pending.takeFirst();
        promise->addResult(std::move(value));
        promise->finish();
    }

    Pending<std::optional<QString>> m_pending;
    Pending<std::optional<QStringList>> m_pendingFolders;
};
