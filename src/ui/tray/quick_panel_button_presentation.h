#pragma once

#include "store/zavik_store.h"
#include "ui/tray/quick_panel_presentation.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// The main window's way into the quick panel where no tray shows Zavik's item: a header button that reads
// the automation's state as the panel's header does and opens the panel under itself.
class QuickPanelButtonPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY changed)
    Q_PROPERTY(bool isShown READ isShown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString systemImage READ systemImage NOTIFY changed)

public:
    explicit QuickPanelButtonPresentation(QObject *parent = nullptr);

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    // Only without a tray, and only where the program can open the panel.
    bool isShown() const;
    QString text() const;
    QString systemImage() const;

    // The button's rectangle on the screen; the panel opens under it, or closes when it is open.
    Q_INVOKABLE void open(const QRectF &buttonOnScreen);

Q_SIGNALS:
    void changed();

private:
    QuickPanelHeader header() const;

    QPointer<ZavikStore> m_store;
};
