#pragma once

#include "model/cancellation_token.h"

#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

// Lists the files git tracks in a repository, as paths relative to its root with "/" separators.
// The repository is outside input: git runs from an argument list (no shell) with its file-system
// monitor hook, optional locks, pager and prompts switched off and no GIT_* variable of our own
// environment passed on, so no setting in the repository's configuration or ours can make this run a
// program or answer for another repository.
struct GitTrackedFiles {
    QString executable = QStringLiteral("/usr/bin/git");
    std::chrono::milliseconds finishLimit{2000}; // for git to exit
    std::chrono::milliseconds outputLimit{1000}; // for its output to close after that

    // None when git is missing, fails, runs too long, prints something other than UTF-8, or the walk
    // is cancelled. An empty set is a success.
    std::optional<QSet<QString>> operator()(const QString &rootPath, const zavik::CancellationToken &cancel) const;
};
