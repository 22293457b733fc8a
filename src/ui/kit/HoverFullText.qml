import QtQuick
import QtQuick.Controls
import Zavik.Ui

// A text cut off at the end of its last line; hovering it shows the whole text.
ZText {
    elide: Text.ElideRight
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && truncated
    ToolTip.delay: 600
    ToolTip.text: text
}
