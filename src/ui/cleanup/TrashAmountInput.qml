import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// An amount and its unit, as the Trash panel's retention and size rows show them: the compact field,
// then the unit menu. The amount is handed over on each keystroke and when editing ends, the unit at once.
RowLayout {
    id: root

    property string amountText
    property var unitTitles: []
    property int unit: 0
    property real fieldWidth: 44
    property real menuWidth: 82
    signal amountTyped(string text)
    signal amountCommitted(string text)
    signal unitChosen(int unit)

    spacing: 6

    ZavikCompactNumberField {
        objectName: "amountField"
        fieldWidth: root.fieldWidth
        value: root.amountText
        onTyped: text => root.amountTyped(text)
        onCommitted: text => root.amountCommitted(text)
    }
    ZavikCompactUnitMenu {
        objectName: "unitMenu"
        menuWidth: root.menuWidth
        choices: root.unitTitles.map((title, position) => ({ value: position, text: title, isSelected: position === root.unit }))
        onChosen: value => root.unitChosen(value)
    }
}
