import QtQuick
import Zavik.Ui

// One line that shrinks to fit its room, down to `minimumScale` of its size, as the sidebar's narrow
// readouts, labels and hint do in longer languages.
ZText {
    id: root

    property real basePixelSize: 10
    property real minimumScale: 0.5
    property real availableWidth: 100
    // A text that does not fit even at its smallest size takes a second line rather than shrinking further.
    property bool wrapsWhenTight: false
    readonly property int smallestPixelSize: Math.ceil(basePixelSize * minimumScale)
    readonly property bool isTight: natural.advanceWidth * smallestPixelSize / natural.font.pixelSize > availableWidth

    TextMetrics {
        id: natural
        font.family: root.font.family
        font.weight: root.font.weight
        font.pixelSize: root.basePixelSize
        text: root.text
    }

    // Measured at the whole pixel size the font takes, scaled down to whole pixels.
    font.pixelSize: Math.max(smallestPixelSize,
                             Math.min(natural.font.pixelSize,
                                      Math.floor(natural.font.pixelSize * availableWidth / Math.max(1, natural.advanceWidth))))
    width: wrapMode === Text.NoWrap ? Math.min(implicitWidth, availableWidth) : availableWidth
    wrapMode: wrapsWhenTight && isTight ? Text.Wrap : Text.NoWrap
    maximumLineCount: 2
    horizontalAlignment: Text.AlignHCenter
}
