import QtQuick
import QtQuick.Controls
import Zavik.Ui

// What the rule list shows while it holds no rule: pick a folder to start, or make a rule. Its host
// decides what either button does, and may say what is missing in its own words.
FlatSection {
    id: root

    property string title: root.phrase("选择文件夹开始")
    property string detail: root.phrase("先选择需要自动化监控和执行的文件夹，之后再添加规则。")
    property string pickFolderText: root.phrase("选择文件夹开始")

    signal pickFolderRequested()
    signal addRequested()

    function phrase(source) {
        return Localizer.phrase(source, Store.appLanguage)
    }

    implicitWidth: 520
    implicitHeight: Math.max(360, column.implicitHeight + 48)
    fill: Colors.fade(Colors.zavikZoneBackground, 0.56)
    cornerRadius: 14

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, implicitWidth)
        spacing: 12
        SymbolImage {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 34
            height: 34
            name: "folder.badge.plus"
            color: Colors.zavikSubtleText
        }
        ZText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.title
            font.pixelSize: 15
            font.weight: Type.semibold
        }
        ZText {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width - 48)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.detail
            font.pixelSize: Type.caption
            color: Colors.zavikSubtleText
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            ToolbarButton {
                objectName: "pickFolder"
                systemImage: "folder.badge.plus"
                text: root.pickFolderText
                onClicked: root.pickFolderRequested()
            }
            ToolbarButton {
                objectName: "addRule"
                systemImage: "plus"
                text: root.phrase("新建规则")
                onClicked: root.addRequested()
            }
        }
    }
}
