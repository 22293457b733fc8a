import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// One exclusion: the on switch, the kind, the value (chips for names and extensions, a field for a
// folder) and remove. Every change goes out through `edited` as a partial edit ({ isEnabled }, { kind },
// { value }); a kind change writes the kind alone, so switching back shows the very same value.
FlatSection {
    id: root

    property bool isEnabled: true
    property string kind: "扩展名"
    property string value

    signal edited(var edit)
    signal deleteRequested()

    function phrase(source) {
        return Localizer.phrase(source, Store.appLanguage)
    }
    readonly property bool holdsList: RuleValueInputs.exclusionHoldsList(kind)
    readonly property string placeholder: RuleValueInputs.exclusionPlaceholder(kind)

    fill: "transparent"
    cornerRadius: 14
    implicitHeight: column.implicitHeight + 20

    Column {
        id: column
        x: 10
        y: 10
        width: root.width - 20
        spacing: 6

        RowLayout {
            width: parent.width
            spacing: 10
            ToggleSwitch {
                objectName: "exclusionSwitch"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 4
                focusPolicy: Qt.TabFocus
                isOn: root.isEnabled
                Accessible.name: root.phrase(root.kind)
                onFlipped: on => root.edited({ isEnabled: on })
            }
            ZavikExclusionKindControl {
                objectName: "kindControl"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                selection: root.kind
                onChosen: kind => root.edited({ kind: kind })
            }
            Loader {
                id: valueEditor
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                Layout.preferredHeight: item ? item.implicitHeight : 28
                sourceComponent: root.holdsList ? tokens : field
            }
            RuleBuilderIconButton {
                objectName: "exclusionDelete"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                Layout.topMargin: -6
                symbol: "trash"
                ink: Colors.zavikDanger
                help: root.phrase("移除排除规则")
                onClicked: root.deleteRequested()
                LayoutShiftGuard { anchors.fill: parent }
            }
        }
        ZText {
            objectName: "exclusionHint"
            visible: root.holdsList
            width: parent.width
            wrapMode: Text.Wrap
            text: root.phrase("支持逗号、中文逗号、分号、竖线分隔多个值；粘贴多行内容也会自动拆分。")
            font.pixelSize: Type.caption
            color: Colors.zavikSubtleText
        }
    }

    Component {
        id: tokens
        RuleMultiValueTokenInput {
            objectName: "exclusionTokens"
            exclusion: true
            kind: root.kind
            value: root.value
            placeholder: root.phrase(root.placeholder)
            onValueEdited: value => root.edited({ value: value })
        }
    }
    Component {
        id: field
        RuleEditingTextField {
            objectName: "exclusionPath"
            implicitHeight: 28
            bordered: true
            value: root.value
            placeholder: root.phrase(root.placeholder)
            onEdited: text => root.edited({ value: text })
        }
    }
}
