import QtQuick
import QtQuick.Controls
import Zavik.Ui

// Shown while a rule's Dry Run is computed: a small spinner and what is going on. It fills the space its
// host gives and sits in the middle; there is no progress figure and nothing to cancel.
Item {
    id: loading

    implicitWidth: 420
    implicitHeight: stack.implicitHeight

    Column {
        id: stack
        anchors.centerIn: parent
        width: Math.max(0, Math.min(420, loading.width - 24))
        spacing: 12

        BusyIndicator {
            id: spinner
            objectName: "spinner"
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: 22
            implicitHeight: 22
            padding: 0
            running: loading.visible
            // Drawn here rather than by the style, so it takes the accent and shows from the first frame.
            contentItem: Canvas {
                id: arc
                onPaint: {
                    const context = getContext("2d")
                    context.reset()
                    context.lineWidth = 2.5
                    context.lineCap = "round"
                    context.strokeStyle = Colors.zavikAccent
                    context.beginPath()
                    context.arc(width / 2, height / 2, width / 2 - 2, 0, Math.PI * 1.5)
                    context.stroke()
                }
                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 900
                    loops: Animation.Infinite
                    running: spinner.running
                }
                Connections {
                    target: Colors
                    function onChanged() { arc.requestPaint() }
                }
            }
        }
        Column {
            width: parent.width
            spacing: 4
            ZText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Localizer.phrase("正在生成 Dry Run", Store.appLanguage)
                font.pixelSize: Type.callout
                font.weight: Type.semibold
                wrapMode: Text.Wrap
            }
            ZText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Localizer.phrase("正在扫描已启用文件夹并计算规则命中结果，不会移动、重命名或删除文件。", Store.appLanguage)
                font.pixelSize: Type.caption
                color: Colors.zavikSubtleText
                wrapMode: Text.Wrap
            }
        }
    }
}
