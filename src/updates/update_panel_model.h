#pragma once

#include "updates/update_error.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What the updater's own panel shows: the outcome of a check the user started. Texts are made in the
// interface language each time they are read, so a view that reads them again after a language change
// shows the new language. The panel's view binds these properties and calls the two actions.
class UpdatePanelModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool canDownload READ canDownload NOTIFY changed)
    Q_PROPERTY(QString downloadTitle READ downloadTitle NOTIFY changed)
    Q_PROPERTY(QString closeTitle READ closeTitle NOTIFY changed)

public:
    enum class State { checking, newVersion, currentVersion, error };
    Q_ENUM(State)

    explicit UpdatePanelModel(std::function<ZavikLanguage()> language, QObject *parent = nullptr);

    bool isVisible() const { return m_visible; }
    State state() const { return m_state; }
    QString title() const;
    QString message() const;
    bool canDownload() const { return m_visible && m_state == State::newVersion; }
    QString downloadTitle() const;
    QString closeTitle() const;

    void showChecking();
    void showNewVersion(const QString &version);
    void showCurrentVersion(const QString &version);
    void showError(const UpdateError &error);

    Q_INVOKABLE void download();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();
    void downloadRequested();
    void closed();

private:
    void show(State state, const QString &version, std::optional<UpdateError> error = std::nullopt);

    std::function<ZavikLanguage()> m_language;
    bool m_visible = false;
    State m_state = State::checking;
    QString m_version;
    std::optional<UpdateError> m_error;
};
