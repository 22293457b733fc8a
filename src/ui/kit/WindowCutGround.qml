import QtQuick
import Zavik.Ui

// The ground under a rounded card whose window is cut to the card's outline, where nothing blends the window
// with what lies behind it: the card's rounded edge and hairline are then mixed with this ground, not with the
// window's clear pixels, which would show dark. The cut takes off what lies outside the card. Shown only where
// the window is cut.
Rectangle {
    anchors.fill: parent
    color: Colors.zavikModalPanel
}
