import QtQuick
import Zavik.Ui

// Under a condition or action row: why the engine cannot use the row's value as written, in the
// interface language. Takes no room while there is nothing to say.
Item {
    id: note

    property string reason

    visible: reason.length > 0
    implicitHeight: visible ? Math.max(16, label.implicitHeight) : 0
    Accessible.role: Accessible.StaticText
    Accessible.name: reason

    SymbolImage {
        id: mark
        y: 1
        width: 12
        height: 12
        name: "exclamationmark.triangle"
        color: Colors.zavikWarning
    }
    ZText {
        id: label
        objectName: "valueProblemText"
        x: mark.width + 6
        width: note.width - x
        text: note.reason
        font.pixelSize: Type.caption
        color: Colors.zavikWarning
        wrapMode: Text.Wrap
    }
}
