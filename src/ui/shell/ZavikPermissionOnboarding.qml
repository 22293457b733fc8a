import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// The first-run onboarding of the permission window: welcome, file access, the first watched folders,
// and the hand-over to the main window. The host gives the first step and acts on `continueRequested`;
// the view changes only its own step and adds folders through the store.
FocusScope {
    id: root

    property int initialStep: OnboardingPresentation.Welcome
    readonly property OnboardingPresentation presentation: flow
    readonly property var texts: flow.texts
    signal continueRequested()

    implicitWidth: 720
    implicitHeight: 560

    OnboardingPresentation {
        id: flow
        store: Store
        step: root.initialStep
    }
    Connections {
        target: root.Window.window
        function onActiveChanged() { flow.noteWindowActive(root.Window.window.active) }
    }
    Component.onCompleted: if (root.Window.window) flow.noteWindowActive(root.Window.window.active)

    OnboardingStepContainer {
        id: container
        anchors.fill: parent
        focus: true
        progress: flow.progress
        canGoBack: flow.canGoBack
        onBack: flow.goBack()
        Behavior on progress { NumberAnimation { duration: 220; easing.type: Easing.OutQuad } }

        ColumnLayout {
            id: stepContent
            objectName: "onboardingStep" + flow.step
            width: parent.width
            spacing: flow.step === OnboardingPresentation.Folders ? 20
                   : flow.step === OnboardingPresentation.Welcome ? welcomeSpacing : 22

            // The welcome step fits the window in every language: where its texts run long, its five gaps
            // close up (to 8 points at the least) rather than push the button below the window's edge, in a
            // step that gives no sign that it scrolls.
            readonly property real welcomeSpacing: {
                const fixed = 12 + 112 + welcomeTitle.implicitHeight + welcomeFeatures.implicitHeight + 10
                              + primaryButton.implicitHeight
                return Math.max(8, Math.min(22, (container.contentRoom - fixed) / 5))
            }

            // The arriving step fades in and rises 8 into place.
            Connections {
                target: flow
                function onStepChanged() { arrival.restart() }
            }
            ParallelAnimation {
                id: arrival
                NumberAnimation { target: stepContent; property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutQuad }
                NumberAnimation { target: stepTranslate; property: "y"; from: 8; to: 0; duration: 220; easing.type: Easing.OutQuad }
            }
            transform: Translate { id: stepTranslate }

            // Welcome
            Item { visible: flow.step === OnboardingPresentation.Welcome; Layout.preferredHeight: 12 }
            Image {
                visible: flow.step === OnboardingPresentation.Welcome
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 112
                Layout.preferredHeight: 112
                source: "app-icon.svg"
                sourceSize: Qt.size(224, 224)
                fillMode: Image.Stretch
                Accessible.ignored: true
            }
            ColumnLayout {
                id: welcomeTitle
                visible: flow.step === OnboardingPresentation.Welcome
                Layout.fillWidth: true
                spacing: 8
                ZText {
                    Layout.fillWidth: true
                    text: "Zavik"
                    font.pixelSize: 32
                    font.weight: Type.bold
                    horizontalAlignment: Text.AlignHCenter
                }
                ZText {
                    Layout.fillWidth: true
                    text: root.texts.tagline
                    font.pixelSize: 15
                    color: Colors.zavikSubtleText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }
            ColumnLayout {
                id: welcomeFeatures
                visible: flow.step === OnboardingPresentation.Welcome
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(390, stepContent.width)
                spacing: 12
                OnboardingFeature { Layout.fillWidth: true; icon: "folder.badge.gearshape"; title: root.texts.monitoringTitle; detail: root.texts.monitoringDetail }
                OnboardingFeature { Layout.fillWidth: true; icon: "wand.and.stars"; title: root.texts.rulesTitle; detail: root.texts.rulesDetail }
                OnboardingFeature { Layout.fillWidth: true; icon: "arrow.uturn.backward.circle"; title: root.texts.undoTitle; detail: root.texts.undoDetail }
            }

            // Permission and folders share the heading.
            ColumnLayout {
                visible: flow.step === OnboardingPresentation.Permission || flow.step === OnboardingPresentation.Folders
                readonly property bool folders: flow.step === OnboardingPresentation.Folders
                Layout.fillWidth: true
                spacing: 10
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 58
                    Layout.preferredHeight: 58
                    radius: 16
                    color: Colors.fade(Colors.zavikControlFill, 0.24)
                    SymbolImage {
                        anchors.centerIn: parent
                        width: 30
                        height: 30
                        name: parent.parent.folders ? "folder.badge.plus"
                              : (flow.hasFullDiskAccess ? "checkmark.shield.fill" : "externaldrive.badge.checkmark")
                        color: Colors.zavikAccent
                    }
                }
                ZText {
                    Layout.fillWidth: true
                    text: parent.folders ? root.texts.foldersTitle : root.texts.permissionTitle
                    font.pixelSize: 24
                    font.weight: Type.bold
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                ZText {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Math.min(440, stepContent.width)
                    text: parent.folders ? root.texts.foldersDetail : root.texts.permissionDetail
                    font.pixelSize: 14
                    color: Colors.zavikSubtleText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }
            PermissionCard {
                objectName: "permissionCard"
                visible: flow.step === OnboardingPresentation.Permission
                Layout.fillWidth: true
                isGranted: flow.hasFullDiskAccess
                title: root.texts.cardTitle
                detail: root.texts.cardDetail
                refreshTitle: root.texts.checkPermission
                onRefresh: flow.refreshAccess()
            }
            ZText {
                objectName: "permissionHint"
                visible: flow.step === OnboardingPresentation.Permission && !flow.hasFullDiskAccess
                Layout.fillWidth: true
                text: root.texts.permissionHint
                font.pixelSize: Type.caption
                color: Colors.zavikSubtleText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            // Folders
            Item {
                objectName: "folderBox"
                visible: flow.step === OnboardingPresentation.Folders
                Layout.fillWidth: true
                implicitHeight: folderColumn.implicitHeight
                Rectangle {
                    anchors.fill: parent
                    radius: 14
                    color: Colors.fade(Colors.zavikPanel, 0.72)
                    border.width: 0.8
                    border.color: Colors.fade(Colors.zavikPanelStroke, 0.55)
                }
                ColumnLayout {
                    id: folderColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 0
                    Repeater {
                        objectName: "folderRows"
                        model: flow.folders
                        ColumnLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 0
                            Accessible.role: Accessible.ListItem
                            Accessible.name: modelData.name
                            RowLayout {
                                Layout.fillWidth: true
                                Layout.preferredHeight: 48
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                spacing: 12
                                Item {
                                    Layout.preferredWidth: 28
                                    Layout.preferredHeight: 28
                                    SymbolImage { anchors.centerIn: parent; width: 20; height: 20; name: "folder.fill"; color: Colors.zavikAccent }
                                }
                                ZText {
                                    Layout.fillWidth: true
                                    text: modelData.name
                                    font.pixelSize: 14
                                    font.weight: Type.medium
                                    elide: Text.ElideMiddle
                                    maximumLineCount: 1
                                }
                                SymbolImage { Layout.preferredWidth: 18; Layout.preferredHeight: 18; name: "checkmark.circle.fill"; color: Colors.zavikAccent }
                            }
                            Rectangle {
                                visible: !modelData.isLast
                                Layout.fillWidth: true
                                Layout.leftMargin: 56
                                Layout.preferredHeight: 1
                                color: Colors.fade(Colors.zavikPanelStroke, 0.45)
                            }
                        }
                    }
                    Rectangle {
                        visible: flow.folders.length > 0
                        Layout.fillWidth: true
                        Layout.leftMargin: 56
                        Layout.preferredHeight: 1
                        color: Colors.fade(Colors.zavikPanelStroke, 0.45)
                    }
                    T.AbstractButton {
                        id: addRow
                        objectName: "addFolder"
                        Layout.fillWidth: true
                        implicitHeight: 46
                        focusPolicy: Qt.StrongFocus
                        text: root.texts.addFolder
                        Accessible.name: text
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        onClicked: flow.chooseFolders()
                        opacity: pressed ? 0.7 : 1
                        background: Item {
                            FocusRing { cornerRadius: 12; anchors.margins: 2; visible: addRow.visualFocus }
                        }
                        contentItem: RowLayout {
                            spacing: 10
                            Item { Layout.preferredWidth: 6 }
                            SymbolImage { Layout.preferredWidth: 16; Layout.preferredHeight: 16; name: "plus"; color: Colors.zavikAccent }
                            ZText {
                                Layout.fillWidth: true
                                text: addRow.text
                                font.pixelSize: 13
                                font.weight: Type.medium
                                color: Colors.zavikAccentText
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }

            // Completion
            Item { visible: flow.step === OnboardingPresentation.Completion; Layout.preferredHeight: 8 }
            Rectangle {
                visible: flow.step === OnboardingPresentation.Completion
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 96
                Layout.preferredHeight: 96
                radius: 48
                color: Colors.fade(Colors.zavikAccent, 0.14)
                SymbolImage { anchors.centerIn: parent; width: 40; height: 40; name: "checkmark"; color: Colors.zavikAccent }
            }
            ColumnLayout {
                visible: flow.step === OnboardingPresentation.Completion
                Layout.fillWidth: true
                spacing: 8
                ZText {
                    Layout.fillWidth: true
                    text: root.texts.readyTitle
                    font.pixelSize: 27
                    font.weight: Type.bold
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                ZText {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Math.min(410, stepContent.width)
                    text: root.texts.readyDetail
                    font.pixelSize: 14
                    color: Colors.zavikSubtleText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }
            Rectangle {
                objectName: "menuBarPill"
                visible: flow.step === OnboardingPresentation.Completion
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: stepContent.width
                implicitWidth: pillRow.implicitWidth + 32
                implicitHeight: 44
                radius: 22
                color: Colors.fade(Colors.zavikPanel, 0.7)
                RowLayout {
                    id: pillRow
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 10
                    SymbolImage { Layout.preferredWidth: 19; Layout.preferredHeight: 19; name: flow.completionPillSymbol; color: Colors.primaryText }
                    ZText {
                        Layout.fillWidth: true
                        text: root.texts.menuBarPill
                        font.pixelSize: 13
                        font.weight: Type.medium
                        wrapMode: Text.Wrap
                    }
                }
            }

            ZText {
                objectName: "trashRetentionNotice"
                visible: flow.step === OnboardingPresentation.Completion && text.length > 0
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(410, stepContent.width)
                text: root.texts.trashRetention
                font.pixelSize: Type.callout
                color: Colors.zavikSubtleText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { visible: flow.step === OnboardingPresentation.Welcome || flow.step === OnboardingPresentation.Completion; Layout.preferredHeight: 10 }
            PermissionButton {
                id: primaryButton
                objectName: "primaryButton"
                visible: flow.step !== OnboardingPresentation.Permission || flow.hasFullDiskAccess
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true
                Layout.maximumWidth: 300
                text: flow.step === OnboardingPresentation.Welcome ? root.texts.startSetup
                      : flow.step === OnboardingPresentation.Completion ? root.texts.enter : root.texts["continue"]
                onClicked: {
                    if (flow.step === OnboardingPresentation.Completion) root.continueRequested()
                    else flow.goForward()
                }
            }
        }
    }
}
