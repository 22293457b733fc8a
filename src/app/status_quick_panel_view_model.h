#pragma once

#include <QObject>
#include <QUuid>

#include <functional>

// The quick panel's only way back to whoever shows it: `close` hands the panel's wish to close (with the
// fade or at once) to the handler, and `sessionID` names one opening of the panel.
class StatusQuickPanelViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString sessionID READ sessionIDText NOTIFY sessionIDChanged)

public:
    using CloseHandler = std::function<void(bool animated)>;

    explicit StatusQuickPanelViewModel(CloseHandler closeHandler, QObject *parent = nullptr);

    QUuid sessionID() const { return m_sessionID; }
    QString sessionIDText() const { return m_sessionID.toString(QUuid::WithoutBraces); }
    // A fresh identity, given when the panel it served is gone.
    void renewSessionID();

    Q_INVOKABLE void close(bool animated);

Q_SIGNALS:
    void sessionIDChanged();

private:
    CloseHandler m_closeHandler;
    QUuid m_sessionID = QUuid::createUuid();
};
