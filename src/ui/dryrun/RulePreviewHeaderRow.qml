import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// The column titles above a rule's Dry Run rows, with the rows' widths and insets so each title stands
// above its column; `compact` as the rows are, for the one-line rows' two symbol slots.
Item {
    id: header

    property bool compact: false

    implicitHeight: titles.implicitHeight + 4

    RowLayout {
        id: titles
        x: 10
        width: header.width - 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Title {
            Layout.fillWidth: true
            Layout.preferredWidth: 100
            text: Localizer.phrase("文件", Store.appLanguage)
        }
        Title {
            Layout.preferredWidth: header.compact ? 156 : 118
            text: Localizer.phrase("动作", Store.appLanguage)
        }
        Title {
            Layout.fillWidth: true
            Layout.preferredWidth: 130
            text: Localizer.phrase("目标位置", Store.appLanguage)
        }
        Title {
            Layout.preferredWidth: 72
            horizontalAlignment: Text.AlignRight
            text: Localizer.phrase("体积", Store.appLanguage)
        }
        Item {
            visible: header.compact
            Layout.preferredWidth: 14 + titles.spacing + 18
        }
    }

    component Title: ZText {
        Layout.alignment: Qt.AlignVCenter
        font.pixelSize: Type.caption
        font.weight: Type.semibold
        color: Colors.zavikSubtleText
        wrapMode: Text.Wrap
    }
}
