import QtQuick
import Zavik.Ui

// The whole-window background. Linux gives a window no blur of what lies behind it, so the glass
// is drawn the way reduced transparency draws it: the base wash at full opacity.
Rectangle {
    property real surfaceOpacity: 0.3
    anchors.fill: parent
    color: Colors.zavikBackgroundBase
}
