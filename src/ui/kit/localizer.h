#pragma once

#include "model/observable_cases.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Translation for the views. Every call takes the display language, so a binding that passes
// `Store.appLanguage` is evaluated again when the language changes.
class ZavikLocalizerSingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Localizer)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString phrase(const QString &sourcePhrase, ZavikCases::ZavikLanguage language) const;
    Q_INVOKABLE QString format(const QString &sourcePhrase, ZavikCases::ZavikLanguage language,
                               const QVariantList &arguments) const;
    // A fixed text by its key's name ("close"); an unknown key warns and shows the name.
    Q_INVOKABLE QString text(const QString &key, ZavikCases::ZavikLanguage language) const;
    Q_INVOKABLE QString localeIdentifier(ZavikCases::ZavikLanguage language) const;
};
