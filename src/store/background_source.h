#pragma once

#include "model/organization_plan.h"
#include "model/zavik_language.h"

#include <QList>
#include <QString>

#include <functional>

// The files a background application acts on, each once however many of the plans act on it; only the
// plans `counted` takes, where it is given.
qsizetype organizedFileCount(const QList<OrganizationPlan> &plans,
                             const std::function<bool(const OrganizationPlan &)> &counted = {});

// The status line of a background application that is under way or has finished, naming the files of
// `plans` it acts on or acted on: one file by its name, more by their number ("Background organized 1
// file: a.pdf", "Background organized 2 files"). Files the evaluation looked at and left alone are not
// counted: they were not organized, and nothing about them failed.
QString backgroundStatusText(bool finished, const QList<OrganizationPlan> &plans, ZavikLanguage language);
