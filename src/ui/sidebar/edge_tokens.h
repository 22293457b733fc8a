/*
 * Publishes the sidebar's look to QML as a singleton whose properties are all CONSTANT: a binding
 * reads a value once and is not told of a later change, so nothing here may vary while the program
 * runs. Colours come through static getters that ask the palette, while sizes, the duration and
 * the shape measures are members filled at construction. The shape measures are taken from
 * EdgeGeometry, so views and C++ code that use them work from the same constants.
 */
#pragma once

#include "app/edge_geometry.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The sidebar's tokens for QML (`Edge`): its palette, five fonts (size and weight) and the animations'
// names and the cross-fade duration, and the shapes' measures, which also cut the window where no compositor runs. The springs themselves are the kit's (`Springs.duration("unfold")`).
class EdgeTokens : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Edge)
    QML_SINGLETON
    Q_PROPERTY(QColor bezel READ bezel CONSTANT)
    Q_PROPERTY(QColor card READ card CONSTANT)
    Q_PROPERTY(QColor edgeStroke READ edgeStroke CONSTANT)
    Q_PROPERTY(QColor edgeShadow READ edgeShadow CONSTANT)
    Q_PROPERTY(QColor activityStroke READ activityStroke CONSTANT)
    Q_PROPERTY(QColor orbRest READ orbRest CONSTANT)
    Q_PROPERTY(QColor cardHairline READ cardHairline CONSTANT)
    Q_PROPERTY(QColor inkPrimary READ inkPrimary CONSTANT)
    Q_PROPERTY(QColor inkSecondary READ inkSecondary CONSTANT)
    Q_PROPERTY(QColor inkMuted READ inkMuted CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor dropHighlight READ dropHighlight CONSTANT)
    Q_PROPERTY(QColor ringTrack READ ringTrack CONSTANT)
    Q_PROPERTY(QColor ringAdequate READ ringAdequate CONSTANT)
    Q_PROPERTY(QColor ringWatch READ ringWatch CONSTANT)
    Q_PROPERTY(QColor ringCritical READ ringCritical CONSTANT)
    // Typography: micro 8.5 medium, card title 13 semibold, card body 11, card value 11 medium monospaced,
    // rest readout 17 medium monospaced.
    Q_PROPERTY(double microSize MEMBER m_microSize CONSTANT)
    Q_PROPERTY(double cardTitleSize MEMBER m_cardTitleSize CONSTANT)
    Q_PROPERTY(double cardBodySize MEMBER m_cardBodySize CONSTANT)
    Q_PROPERTY(double cardValueSize MEMBER m_cardValueSize CONSTANT)
    Q_PROPERTY(double restReadoutSize MEMBER m_restReadoutSize CONSTANT)
    Q_PROPERTY(int crossfade MEMBER m_crossfade CONSTANT)
    Q_PROPERTY(double notchCurlRadius MEMBER m_notchCurlRadius CONSTANT)
    Q_PROPERTY(double notchCornerRadius MEMBER m_notchCornerRadius CONSTANT)
    Q_PROPERTY(double cardBodyWidth MEMBER m_cardBodyWidth CONSTANT)
    Q_PROPERTY(double cardTailWidth MEMBER m_cardTailWidth CONSTANT)
    Q_PROPERTY(double cardTailHeight MEMBER m_cardTailHeight CONSTANT)
    Q_PROPERTY(double cardCornerRadius MEMBER m_cardCornerRadius CONSTANT)
    Q_PROPERTY(double outlineWidth MEMBER m_outlineWidth CONSTANT)
    Q_PROPERTY(double activitySlotHeight MEMBER m_activitySlotHeight CONSTANT)

public:
    using QObject::QObject;
    // The getters touch no member and so can be static: C++ code may call them without an
    // instance, and the property system still accepts them as READ functions.
    static QColor bezel();
    static QColor card();
    static QColor edgeStroke();
    static QColor edgeShadow();
    static QColor activityStroke();
    static QColor orbRest();
    static QColor cardHairline();
    static QColor inkPrimary();
    static QColor inkSecondary();
    static QColor inkMuted();
    static QColor accent();
    static QColor dropHighlight();
    static QColor ringTrack();
    static QColor ringAdequate();
    static QColor ringWatch();
    static QColor ringCritical();

private:
    // The font members hold sizes alone; weight and face are not carried by any property here.
    double m_microSize = 8.5;
    double m_cardTitleSize = 13;
    double m_cardBodySize = 11;
    // Equal to the body size, but a token of its own, so that either can change without the other.
    double m_cardValueSize = 11;
    double m_restReadoutSize = 17;
    int m_crossfade = 160; // milliseconds, ease in and out
    // From here on the values are taken from EdgeGeometry and not written as numbers, so that what
    // QML draws cannot drift from the geometry computed in C++.
    double m_notchCurlRadius = EdgeGeometry::notchCurlRadius;
    double m_notchCornerRadius = EdgeGeometry::notchCornerRadius;
    double m_cardBodyWidth = EdgeGeometry::cardBodyWidth;
    // EdgeGeometry keeps the tail as one size; it is split here so that QML can bind width and
    // height separately.
    double m_cardTailWidth = EdgeGeometry::cardTail.width();
    double m_cardTailHeight = EdgeGeometry::cardTail.height();
    double m_cardCornerRadius = EdgeGeometry::cardCornerRadius;
    double m_outlineWidth = EdgeGeometry::outlineWidth;
    double m_activitySlotHeight = EdgeGeometry::activitySlotHeight;
};
