#pragma once

#include "ui/system_dialogs.h"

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
    void answer(std::optional<QString> path)
    {
        Q_ASSERT(!m_pending.isEmpty());
        const std::shared_ptr<QPromise<std::optional<QString>>> promise = m_pending.takeFirst();
        promise->addResult(std::move(path));
        promise->finish();
    }
    void cancel() { answer(std::nullopt); }

protected:
    QFuture<std::optional<QString>> present(Kind kind, const SystemDialogRequest &request) override
    {
        asked.append({kind, request});
        auto promise = std::make_shared<QPromise<std::optional<QString>>>();
        promise->start();
        m_pending.append(promise);
        return promise->future();
    }

private:
    QList<std::shared_ptr<QPromise<std::optional<QString>>>> m_pending;
};
