import QtQuick
import Zavik.Ui

// A titled list of exclusions, for any host: a rule's own list or the global one. The host hands in
//   exclusions: a list model with the roles exclusionId, isEnabled, kind (ExclusionKind raw value), value;
//   host: an object with updateExclusion(exclusionId, edit) and removeExclusion(exclusionId), where `edit`
//         is a map holding any of isEnabled (bool), kind (raw value) and value (string).
// The section never adds an exclusion and shows nothing at all while the list is empty.
Column {
    id: root

    property string title
    property string detail
    property var exclusions
    property var host

    visible: !!exclusions && exclusions.count > 0
    spacing: 8

    RuleBuilderSectionTitle {
        objectName: "exclusionTitle"
        width: Math.min(implicitWidth, root.width)
        text: root.title
    }
    ZText {
        objectName: "exclusionDetail"
        width: root.width
        wrapMode: Text.Wrap
        text: root.detail
        font.pixelSize: Type.caption
        color: Colors.zavikSubtleText
    }
    Repeater {
        model: root.exclusions
        delegate: ExclusionRow {
            required property var model
            objectName: "exclusionRow"
            width: root.width
            isEnabled: model.isEnabled
            kind: model.kind
            value: model.value
            onEdited: edit => root.host.updateExclusion(model.exclusionId, edit)
            onDeleteRequested: root.host.removeExclusion(model.exclusionId)
        }
    }
}
