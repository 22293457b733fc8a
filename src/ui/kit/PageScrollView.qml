import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// A vertically scrolling page over the window's glass: no background, no frame, no horizontal bar,
// the overlay scroller at the trailing edge.
Flickable {
    id: root

    clip: true
    contentWidth: width
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds
    T.ScrollBar.vertical: OverlayScrollBar {}
}
