import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// One row of the quick panel: a symbol, a title with an optional subtitle and an optional chevron; the whole
// row is the button. It takes no keyboard focus; hovered, it lies on the selection fill in selection colours.
T.AbstractButton {
    id: row

    property string title: ""
    property string subtitle: ""
    property string systemImage: ""
    property bool isEmphasized: false
    property bool showsDisclosureIndicator: false
    property bool isDisabled: false
    readonly property bool isHovered: hovered && enabled

    readonly property color iconColor: isDisabled ? Colors.fade(Colors.zavikSubtleText, 0.44)
                                     : isHovered ? Colors.zavikSelectedText
                                     : Colors.fade(Colors.primaryText, isEmphasized ? 0.88 : 0.72)
    readonly property color titleColor: isDisabled ? Colors.fade(Colors.zavikSubtleText, 0.58)
                                      : isHovered ? Colors.zavikSelectedText
                                      : Colors.fade(Colors.primaryText, isEmphasized ? 0.96 : 0.92)
    readonly property color subtitleColor: isDisabled ? Colors.fade(Colors.zavikSubtleText, 0.42)
                                         : isHovered ? Colors.fade(Colors.zavikSelectedText, 0.88)
                                         : Colors.zavikSubtleText
    readonly property color chevronColor: isDisabled ? Colors.fade(Colors.zavikSubtleText, 0.34)
                                        : isHovered ? Colors.fade(Colors.zavikSelectedText, 0.82)
                                        : Colors.fade(Colors.zavikSubtleText, 0.72)

    Layout.fillWidth: true
    enabled: !isDisabled
    opacity: isDisabled ? 0.68 : 1
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    leftPadding: 8
    rightPadding: 8
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(implicitContentHeight, subtitle.length > 0 ? 44 : 32)
    Accessible.name: title

    background: Rectangle {
        objectName: "selectionFill"
        radius: 6
        color: Colors.zavikSelectedFill
        opacity: row.isHovered ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Springs.duration("hover"); easing: Springs.easing("hover") } }
    }

    contentItem: RowLayout {
        id: label
        spacing: 10

        SymbolImage {
            objectName: "rowIcon"
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            name: row.systemImage
            color: row.iconColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            ZText {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: row.title
                font.pixelSize: 13
                font.weight: row.isEmphasized ? Type.semibold : Type.medium
                color: row.titleColor
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ZText {
                objectName: "rowSubtitle"
                Layout.fillWidth: true
                visible: row.subtitle.length > 0
                text: row.subtitle
                font.pixelSize: 11
                color: row.subtitleColor
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        SymbolImage {
            objectName: "rowChevron"
            visible: row.showsDisclosureIndicator
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            Layout.rightMargin: 0
            name: "chevron.right"
            color: row.chevronColor
        }
    }
}
