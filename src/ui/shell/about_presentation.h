#pragma once

#include "store/zavik_store.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The About panel: its texts in the store's language, the running build's version and the two links,
// which open in the user's browser. An address that is not https shows as plain text.
class AboutPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText NOTIFY changed)
    Q_PROPERTY(QString websiteAddress READ websiteAddress CONSTANT)
    Q_PROPERTY(QString websiteLink READ websiteLink CONSTANT)
    Q_PROPERTY(QString developerLink READ developerLink CONSTANT)

public:
    explicit AboutPresentation(QObject *parent = nullptr);

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    // Tests open links into a list instead of the browser, and give their own addresses.
    void setOpenUrl(std::function<void(const QUrl &)> open) { m_openUrl = std::move(open); }
    void setAddresses(QString website, QString developer);

    QVariantMap texts() const;
    QString versionText() const;
    QString websiteAddress() const { return m_website; }
    // The link targets; empty when the address is not a usable https address.
    QString websiteLink() const { return linkFor(m_website); }
    QString developerLink() const { return linkFor(m_developer); }

    Q_INVOKABLE void openLink(const QString &link);

Q_SIGNALS:
    void storeChanged();
    void changed();

private:
    static QString linkFor(const QString &address);

    QPointer<ZavikStore> m_store;
    QString m_website;
    QString m_developer;
    std::function<void(const QUrl &)> m_openUrl;
};
