import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// One line of the About panel: a short title in a column at least 52 wide (the panel widens it to its
// widest title, so a word is never broken) and its value; with a link the value is an accent-coloured link
// that opens it, without one plain text.
RowLayout {
    id: root

    property string title
    property string value
    property string link
    property real titleWidth: 52
    readonly property real titleImplicitWidth: titleText.implicitWidth
    signal activated(string link)

    spacing: 8

    ZText {
        id: titleText
        Layout.preferredWidth: root.titleWidth
        Layout.alignment: Qt.AlignTop
        text: root.title
        font.pixelSize: Type.caption
        font.weight: Type.medium
        color: Colors.zavikSubtleText
        wrapMode: Text.Wrap
        topPadding: 2
    }
    ZText {
        visible: root.link.length === 0
        Layout.fillWidth: true
        text: root.value
        font.pixelSize: Type.callout
        wrapMode: Text.Wrap
    }
    T.AbstractButton {
        id: linkButton
        visible: root.link.length > 0
        focusPolicy: Qt.StrongFocus
        implicitWidth: linkText.implicitWidth
        implicitHeight: linkText.implicitHeight
        Accessible.role: Accessible.Link
        Accessible.name: root.value
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: root.activated(root.link)
        contentItem: ZText {
            id: linkText
            text: root.value
            font.pixelSize: Type.callout
            font.underline: linkButton.hovered
            color: Colors.zavikAccent
        }
        background: Item {
            FocusRing { cornerRadius: 4; visible: linkButton.visualFocus }
        }
    }
    Item { Layout.fillWidth: true; visible: root.link.length > 0 }
}
