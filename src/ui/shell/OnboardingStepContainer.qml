import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// The frame of every onboarding step: back button (or an empty slot of the same size), a centred
// progress bar, and the step's content in a scroll area without indicators.
FocusScope {
    id: root

    property real progress: 0
    property bool canGoBack: false
    property string backHelp
    // The height a step has before it scrolls: the content area less its bottom padding.
    readonly property real contentRoom: scroller.height - 26
    default property alias content: holder.data
    signal back()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 22
            Layout.rightMargin: 22
            Layout.topMargin: 8
            spacing: 8

            Item {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                T.AbstractButton {
                    id: backButton
                    objectName: "onboardingBack"
                    anchors.fill: parent
                    visible: root.canGoBack
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: root.backHelp
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: root.back()
                    opacity: pressed ? 0.6 : 1
                    contentItem: Item {
                        SymbolImage {
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            name: "arrow.left"
                            color: Colors.primaryText
                        }
                    }
                    background: Item {
                        FocusRing { cornerRadius: 17; anchors.margins: 2; visible: backButton.visualFocus }
                    }
                }
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                objectName: "onboardingProgress"
                Layout.preferredWidth: 112
                Layout.preferredHeight: 5
                radius: 2.5
                color: Colors.fade(Colors.zavikControlFill, 0.8)
                Accessible.role: Accessible.ProgressBar
                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, root.progress))
                    height: parent.height
                    radius: parent.radius
                    color: Colors.zavikAccent
                }
            }
            Item { Layout.fillWidth: true }
            Item {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
            }
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: Math.max(height, holder.implicitHeight + 26)
            boundsBehavior: Flickable.StopAtBounds

            Item {
                id: holder
                x: Math.max(40, (scroller.width - width) / 2)
                width: Math.min(500, scroller.width - 80)
                height: Math.max(466, implicitHeight, scroller.height - 26)
                implicitHeight: childrenRect.height
            }
        }
    }
}
