import QtQuick
import QtQuick.Controls
import Zavik.Ui

// Beside a row's hold box, while the box's new folder holds more plans: the release of them all at once,
// centred on the box and cut at the row's edge. The review queue and the Dry Run place it alike; each row
// words it, says what it does and sets its own height and focus.
PlainTextButton {
    id: release

    required property Item box
    property string help

    objectName: "folderRelease"
    visible: box.visible && text.length > 0
    enabled: visible
    x: box.x + box.width + 10
    y: box.y + (box.height - height) / 2
    width: Math.min(implicitWidth, Math.max(0, parent.width - x))
    Accessible.description: help
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: help
}
