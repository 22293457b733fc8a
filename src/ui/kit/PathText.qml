import QtQuick
import QtQuick.Controls
import Zavik.Ui

// A folder or file path: it breaks only after a "/" onto at most `maximumLines` lines; a path that still
// does not fit shows on one line cut in the middle, so its start and its last folder stay readable, and
// hovering it shows the whole path.
ZText {
    id: root

    property string path
    property int maximumLines: 2

    // A zero-width space after each separator is the only place a line may break.
    readonly property string breakable: path.replace(/\//g, "/\u200b")
    readonly property bool fitsBroken: measure.lineCount <= maximumLines

    text: fitsBroken ? breakable : path
    wrapMode: fitsBroken ? Text.Wrap : Text.NoWrap
    maximumLineCount: fitsBroken ? maximumLines : 1
    elide: fitsBroken ? Text.ElideNone : Text.ElideMiddle

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && root.truncated
    ToolTip.delay: 600
    ToolTip.text: path

    Text {
        id: measure
        visible: false
        width: root.width
        text: root.breakable
        font: root.font
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
}
