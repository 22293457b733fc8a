import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zavik.Ui

// A tick box with its label inside a row, apart from the row's own tick: it holds back what the row stands
// for, or lets it go. Its `checked` follows the model and never toggles by itself; being the button's own,
// it is what a screen reader hears (it overrides an attached Accessible.checked). Its help shows on hover.
T.AbstractButton {
    id: root

    property string help
    // The label's width on one unwrapped line. The button takes it, not the label's laid-out width, which
    // follows this width back; a press beside the label goes to the row.
    property real naturalWidth
    // The box the label draws, ticked or empty.
    readonly property string boxSymbol: checked ? "checkmark.square.fill" : "square"

    width: Math.min(parent ? parent.width : 0, naturalWidth + 4)
    Accessible.role: Accessible.CheckBox
    Accessible.description: help
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: help
    // The shared tip takes a new text only while it is on screen: one still waiting out its delay, as it is
    // right after a click, would come up with the help from before the click.
    onHelpChanged: if (hovered) ToolTip.show(help)
    Keys.onSpacePressed: clicked()
    background: Item {
        FocusRing {
            cornerRadius: 4
            visible: root.visualFocus
        }
    }
}
