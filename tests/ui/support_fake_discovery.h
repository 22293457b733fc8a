#pragma once

#include "ui/editor/source_application_suggestions.h"

#include <QPromise>

#include <memory>

// The installed-application search of every suggestion strip while it lives: it answers when the test
// says so, and counts how often it was asked.
struct FakeDiscovery {
    std::shared_ptr<QPromise<QList<InstalledApplication>>> pending;
    int asked = 0;
    int limit = 0;

    FakeDiscovery()
    {
        SourceApplicationSuggestions::setDiscovery([this](int askedLimit, ZavikLanguage) {
            ++asked;
            limit = askedLimit;
            pending = std::make_shared<QPromise<QList<InstalledApplication>>>();
            pending->start();
            return pending->future();
        });
    }
    ~FakeDiscovery() { SourceApplicationSuggestions::setDiscovery({}); }

    void answer(const QStringList &names)
    {
        QList<InstalledApplication> found;
        for (const QString &name : names)
            found.append({name + QStringLiteral(".desktop"),
                          QStringLiteral("/usr/share/applications/") + name + QStringLiteral(".desktop"), name});
        pending->addResult(found);
        pending->finish();
    }
};
