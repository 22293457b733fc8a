#pragma once

#include <QString>
#include <QTemporaryDir>

// The settings every tree benchmark reads: ZAVIK_BENCH_FILES, the number of files (`defaultFiles` when
// unset), and ZAVIK_BENCH_TREE, a folder that keeps the generated tree for later runs (made there when
// it does not exist yet; otherwise "tree" in `temporary`).
inline qint64 benchFileCount(qint64 defaultFiles)
{
    return qEnvironmentVariableIsSet("ZAVIK_BENCH_FILES") ? qEnvironmentVariable("ZAVIK_BENCH_FILES").toLongLong()
                                                          : defaultFiles;
}

inline QString benchTreeRoot(const QTemporaryDir &temporary)
{
    const QString kept = qEnvironmentVariable("ZAVIK_BENCH_TREE");
    return kept.isEmpty() ? temporary.filePath(QStringLiteral("tree")) : kept;
}
