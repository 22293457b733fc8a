#pragma once

#include "model/sidebar_detail_cell.h"
#include "ui/sidebar/sidebar_calls.h"
#include "ui/sidebar/sidebar_card_bodies.h"
#include "ui/sidebar/sidebar_presentation.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The detail card of one ring cell: its header, body and action row, where its tail points and where a press
// on it leads. It reads the store and the sidebar's state through the sidebar's own presentation, which
// already sums the Trash.
class SidebarCardPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SidebarPresentation *sidebar READ sidebar WRITE setSidebar NOTIFY sidebarChanged)
    // A ZavikSidebarDetailCell's number; -1 for none.
    Q_PROPERTY(int cell READ cellNumber WRITE setCellNumber NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The overview's header button.
    Q_PROPERTY(bool showsOpenButton READ showsOpenButton NOTIFY changed)
    Q_PROPERTY(QString openText READ openText NOTIFY changed)
    Q_PROPERTY(bool hasActionRow READ hasActionRow NOTIFY changed)
    Q_PROPERTY(QString actionTitle READ actionTitle NOTIFY changed)
    Q_PROPERTY(bool isTappable READ isTappable NOTIFY changed)
    Q_PROPERTY(double tailOffset READ tailOffset NOTIFY changed)
    Q_PROPERTY(QString emptyLine READ emptyLine NOTIFY changed)
    // [{name, value}]
    Q_PROPERTY(QVariantList valueRows READ valueRows NOTIFY changed)
    Q_PROPERTY(bool hasMeter READ hasMeter NOTIFY changed)
    Q_PROPERTY(double meterFraction READ meterFraction NOTIFY changed)
    Q_PROPERTY(QColor meterColor READ meterColor NOTIFY changed)
    // The meter's fill in a track the view lays out: a property, so that it follows the cell and the values.
    // The track's width has a signal of its own, so that laying it out redraws the fill and nothing else.
    Q_PROPERTY(double meterTrackWidth READ meterTrackWidth WRITE setMeterTrackWidth NOTIFY meterChanged)
    Q_PROPERTY(double meterFillWidth READ meterFillWidth NOTIFY meterChanged)

public:
    explicit SidebarCardPresentation(QObject *parent = nullptr);

    SidebarPresentation *sidebar() const { return m_sidebar; }
    void setSidebar(SidebarPresentation *sidebar);
    // Replaces the program's calls (tests).
    void setCalls(SidebarCalls calls) { m_calls = std::move(calls); }
    std::optional<ZavikSidebarDetailCell> cell() const { return m_cell; }
    int cellNumber() const { return m_cell ? int(*m_cell) : -1; }
    void setCellNumber(int number);

    static QString symbol(ZavikSidebarDetailCell cell);
    static QString titleSource(ZavikSidebarDetailCell cell);
    // The tail's offset from the card's middle, so that it points at the cell's ring wherever the card sits.
    static double tailOffset(ZavikSidebarDetailCell cell);

    QString symbol() const { return m_cell ? symbol(*m_cell) : QString(); }
    QString title() const;
    bool showsOpenButton() const { return m_cell == ZavikSidebarDetailCell::overview; }
    QString openText() const;
    bool hasActionRow() const;
    QString actionTitle() const;
    bool isTappable() const { return m_cell && *m_cell != ZavikSidebarDetailCell::disk; }
    double tailOffset() const { return m_cell ? tailOffset(*m_cell) : 0; }
    const SidebarCardBody &body() const { return m_body; }
    QString emptyLine() const { return m_body.emptyLine; }
    QVariantList valueRows() const;
    bool hasMeter() const { return m_body.meterFraction.has_value(); }
    double meterFraction() const { return m_body.meterFraction.value_or(0); }
    QColor meterColor() const;

    double meterTrackWidth() const { return m_meterTrackWidth; }
    void setMeterTrackWidth(double width);
    double meterFillWidth() const;
    // The card's tap and its action row.
    Q_INVOKABLE void perform();
    // The overview's "Open Zavik".
    Q_INVOKABLE void openZavik();

Q_SIGNALS:
    void sidebarChanged();
    void changed();
    void meterChanged();

private:
    ZavikStore *store() const { return m_sidebar ? m_sidebar->store() : nullptr; }
    ZavikLanguage language() const;
    void regroup();
    // Builds the body once for what the sidebar shows now, and tells the view only when the card changed.
    void refresh();
    SidebarCardBody makeBody() const;
    const SidebarCalls &calls() const { return m_calls ? *m_calls : SidebarCalls::program(); }

    QPointer<SidebarPresentation> m_sidebar;
    QPointer<ZavikStore> m_observedStore;
    std::optional<ZavikSidebarDetailCell> m_cell;
    std::optional<SidebarCalls> m_calls;
    QList<PendingRuleGroup> m_pendingGroups;
    // What the getters read: the cell, the language and the body the card last showed.
    std::optional<ZavikSidebarDetailCell> m_shownCell;
    ZavikLanguage m_shownLanguage = ZavikLanguage::system;
    SidebarCardBody m_body;
    double m_meterTrackWidth = 0;
};
