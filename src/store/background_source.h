#pragma once

#include "model/organization_plan.h"
#include "model/zavik_language.h"

#include <QList>
#include <QString>

#include <functional>

// The files one background evaluation looked at, as its status lines name them: the one file by its name,
// more by their number.
struct BackgroundSource {
    QString fileName; // set when exactly one file was looked at
    qsizetype fileCount = 1;

    static BackgroundSource of(const QList<FileRecord> &files);
};

// The files a background application acts on, each once however many of the plans act on it; only the
// plans `counted` takes, where it is given.
qsizetype organizedFileCount(const QList<OrganizationPlan> &plans,
                             const std::function<bool(const OrganizationPlan &)> &counted = {});

// The status line of a background application that is under way or has finished, for `organized` files of
// the source: "Background organized 1 file: a.pdf", "Background organized 2 of 5 files". Both numbers count
// files.
QString backgroundStatusText(bool finished, qsizetype organized, const BackgroundSource &source,
                             ZavikLanguage language);
