import QtQuick
import QtQuick.Controls
import Zavik.Ui

// One switch of the editor's footer: a symbol and a title whose colour follows the value, and a tooltip
// for each value. Texts are source phrases; a flip only reports the wanted value through `flipped`.
Row {
    id: root

    property bool isOn: false
    property string title
    property string symbol
    property color onInk: Colors.zavikAccent
    property color offInk: Colors.zavikSubtleText
    property string helpOn
    property string helpOff
    readonly property string help: Localizer.phrase(isOn ? helpOn : helpOff, Store.appLanguage)

    signal flipped(bool on)

    spacing: 6

    ToggleSwitch {
        id: toggle
        objectName: "policySwitch"
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.TabFocus
        isOn: root.isOn
        Accessible.name: label.text
        Accessible.description: root.help
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: root.help
        onFlipped: on => root.flipped(on)
    }
    SymbolImage {
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        name: root.symbol
        color: root.isOn ? root.onInk : root.offInk
    }
    ZText {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        text: Localizer.phrase(root.title, Store.appLanguage)
        font.pixelSize: Type.caption
        font.weight: Type.medium
        color: root.isOn ? root.onInk : root.offInk
        maximumLineCount: 1
    }
}
