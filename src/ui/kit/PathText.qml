import QtQuick
import QtQuick.Controls
import Zavik.Ui

// A file's path: it breaks only after a "/" onto at most `maximumLines` lines. A path that still does not
// fit keeps the folders nearest the file and the start of its name: whole folders are cut at their start and
// the file name at its end, the folders on the first line and the name on the second. On one line the
// folders come first, whole where they leave the name `nameShare` of the line, and never less than the
// folder the file lies in; the name keeps at least a quarter of the line. Hovering a cut path shows it whole.
Item {
    id: root

    property string path
    property int maximumLines: 2
    property alias font: whole.font
    property color color: Colors.primaryText
    // On one line, the part of a line the start of a long name keeps beside long folders.
    property real nameShare: 0.35
    readonly property bool truncated: fitsBroken ? whole.truncated : folder.truncated || name.truncated

    // A zero-width space after each separator is the only place a line may break.
    readonly property string breakable: path.replace(/\//g, "/\u200b")
    readonly property bool fitsBroken: measure.lineCount <= maximumLines
    readonly property int nameStart: path.lastIndexOf("/") + 1
    readonly property bool hasFolder: nameStart > 0
    readonly property bool hasName: nameStart < path.length
    readonly property bool oneLine: maximumLines < 2 || !hasFolder || !hasName

    implicitWidth: whole.implicitWidth
    implicitHeight: fitsBroken ? whole.implicitHeight
                  : oneLine ? Math.max(folder.y + folder.implicitHeight, name.y + name.implicitHeight)
                  : folder.implicitHeight + name.implicitHeight

    ZText {
        id: whole
        visible: root.fitsBroken
        width: root.width
        text: root.breakable
        color: root.color
        wrapMode: Text.Wrap
        maximumLineCount: root.maximumLines
    }

    ZText {
        id: folder
        objectName: "pathFolder"
        visible: !root.fitsBroken && root.hasFolder
        // Side by side, the two stand on one baseline, whichever script makes its line taller.
        y: root.oneLine ? Math.max(0, name.baselineOffset - baselineOffset) : 0
        // As wide as what it shows, so the name follows it right after.
        width: Math.min(implicitWidth, room)
        // Cut between folders, never inside a folder's name; the text's own cut is left for an innermost
        // folder too long for the line by itself.
        readonly property real room: root.oneLine && root.hasName ? root.width - name.wanted : root.width
        text: KitGeometry.elidedFolders(root.path.slice(0, root.nameStart), whole.font, room)
        font: whole.font
        color: root.color
        elide: Text.ElideLeft
        // Cut, it ends right at the name.
        horizontalAlignment: root.oneLine ? Text.AlignRight : Text.AlignLeft
    }

    ZText {
        id: name
        objectName: "pathName"
        visible: !root.fitsBroken && root.hasName
        x: root.oneLine && root.hasFolder ? folder.width : 0
        y: root.oneLine ? Math.max(0, folder.baselineOffset - baselineOffset) : folder.implicitHeight
        // On one line: the room the name asks of the line before the folders are cut to the rest.
        readonly property real wanted: Math.min(implicitWidth,
                                                Math.max(root.width * root.nameShare, root.width - folders.advanceWidth),
                                                Math.max(root.width / 4, root.width - lastFolder.advanceWidth))
        width: root.oneLine && root.hasFolder ? Math.min(implicitWidth, root.width - folder.width) : root.width
        text: root.path.slice(root.nameStart)
        font: whole.font
        color: root.color
        elide: Text.ElideRight
    }

    TextMetrics {
        id: folders
        font: whole.font
        text: root.path.slice(0, root.nameStart)
    }

    // The folder the file lies in, as the cut folders end ("…/PDF/": the separator before it is the room the
    // cut needs besides the ellipsis).
    TextMetrics {
        id: lastFolder
        font: whole.font
        text: "\u2026" + root.path.slice(root.path.lastIndexOf("/", root.nameStart - 2), root.nameStart)
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && root.truncated
    ToolTip.delay: 600
    ToolTip.text: path

    Text {
        id: measure
        visible: false
        width: root.width
        text: root.breakable
        font: whole.font
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
}
