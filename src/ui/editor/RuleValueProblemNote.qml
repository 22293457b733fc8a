import QtQuick
import Zavik.Ui

// Under a condition or action row: why the engine cannot use the row's value as written, in the
// interface language, and, where the row offers one, the button that mends it. Takes no room while there
// is nothing to say.
Item {
    id: note

    property string reason
    // The mending button's title, translated; none when empty.
    property string mendTitle

    signal mend()

    visible: reason.length > 0
    implicitHeight: visible ? Math.max(16, label.implicitHeight, mendButton.visible ? mendButton.y + mendButton.height : 0)
                            : 0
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
    PlainTextButton {
        id: mendButton
        objectName: "mendButton"
        visible: note.mendTitle.length > 0
        x: label.x - 4
        y: label.implicitHeight
        text: note.mendTitle
        onClicked: note.mend()
    }
}
