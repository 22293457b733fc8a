import QtQuick
import Zavik.Ui

// The line between a card's parts, with 8 points of room above and below.
Item {
    width: parent ? parent.width : 0
    height: 16.5

    Rectangle {
        y: 8
        width: parent.width
        height: 0.5
        color: Edge.cardHairline
    }
}
