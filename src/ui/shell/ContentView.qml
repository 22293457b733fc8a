import QtQuick
import QtQuick.Controls
import Zavik.Ui

// The main window: background, the page of the selected section, the status line, the update badge, the
// settings and About panels, the undo toast and the error alert, back to front. What each layer shows and
// does is decided by ContentViewPresentation; this file stacks and animates.
FocusScope {
    id: root

    readonly property ContentViewPresentation presentation: content
    readonly property UpdateBadgePresentation badge: badgeState
    readonly property int language: Store.appLanguage
    // Neither a modal panel nor the alert is up: the page and its header take input.
    readonly property bool pageTakesInput: !Store.isSettingsWindowPresented && !Store.isAboutPresented
                                           && !content.isAlertPresented

    // The toast the card shows: kept while the card leaves, so it fades out with its own texts.
    property var shownToast: ({})
    property string shownToastID: ""

    ContentViewPresentation {
        id: content
        store: Store
        updateService: UpdateService
        onToastChanged: {
            if (content.toastID.length === 0) return
            root.shownToast = content.toast
            root.shownToastID = content.toastID
            toastPresence.spring = "overlay"
        }
        Component.onCompleted: {
            root.shownToast = content.toast
            root.shownToastID = content.toastID
        }
    }
    UpdateBadgePresentation {
        id: badgeState
        store: Store
        updateService: UpdateService
    }
    WindowAppearanceConfigurator {
        width: 0
        height: 0
    }
    Connections {
        target: root.Window.window
        function onActiveChanged() { content.noteWindowActive(root.Window.window.active) }
    }
    Component.onCompleted: {
        if (root.Window.window) content.noteWindowActive(root.Window.window.active)
        pages.replace(null, root.pageComponent(content.page), {}, StackView.Immediate)
    }

    function pageComponent(page) {
        if (page === "organize") return organizePage
        if (page === "history") return historyPage
        return rulesPage
    }

    Component {
        id: rulesPage
        RulesView {
            objectName: "rulesPage"
            toastBand: toastPresence.anchors.bottomMargin - statusLine.height + toastCard.fullHeight
        }
    }
    Component {
        id: organizePage
        OrganizeView { objectName: "organizePage" }
    }
    Component {
        id: historyPage
        HistoryView { objectName: "historyPage" }
    }

    NightSkyBackground {
        surfaceOpacity: 0.3
    }

    // Every change of section builds its page anew, the dashboard and the rules section too. The new page
    // replaces the old at once and comes in by its own animation: a StackView swallows every click while a
    // transition of its own runs, so a button pressed as the page appears would do nothing.
    StackView {
        id: pages
        objectName: "pages"
        anchors.fill: parent
        anchors.topMargin: titleStrip.height
        anchors.bottomMargin: statusLine.height
        focus: true
        // Under a modal panel or the alert the page takes neither clicks nor keyboard focus.
        enabled: root.pageTakesInput
    }
    ParallelAnimation {
        id: pageEntrance
        property Item page
        NumberAnimation { target: pageEntrance.page; property: "opacity"; from: 0; to: 1; duration: Springs.duration("overlay"); easing: Springs.easing("overlay") }
        NumberAnimation { target: pageEntrance.page; property: "y"; from: 16; to: 0; duration: Springs.duration("overlay"); easing: Springs.easing("overlay") }
    }
    Connections {
        target: Store
        function onSelectedSectionChanged() {
            pageEntrance.stop()
            pages.replace(null, root.pageComponent(content.page), {}, StackView.Immediate)
            pageEntrance.page = pages.currentItem
            pageEntrance.start()
        }
    }

    WindowStatusLine {
        id: statusLine
        objectName: "statusLine"
        z: 2
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        text: content.statusLine
    }

    WindowTitleStrip {
        id: titleStrip
        objectName: "titleStrip"
        z: 2
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        enabled: root.pageTakesInput
        titles: content.pageTitles
        selectedIndex: content.pageIndex
        onSelected: index => content.selectPage(index)
    }
    Repeater {
        model: 3
        Item {
            required property int index
            Shortcut {
                sequence: "Ctrl+" + (index + 1)
                enabled: root.pageTakesInput
                onActivated: content.selectPage(index)
            }
        }
    }

    // Where no tray shows Zavik, the quick panel opens from here.
    ZavikQuickPanelButton {
        objectName: "quickPanelButton"
        z: 3
        enabled: root.pageTakesInput
        anchors.top: parent.top
        anchors.topMargin: 5
        anchors.left: parent.left
        anchors.leftMargin: 8
    }

    UpdateBadge {
        objectName: "updateBadge"
        z: 3
        visible: badgeState.isShown
        badge: badgeState
        anchors.top: parent.top
        anchors.topMargin: 5
        anchors.right: parent.right
        anchors.rightMargin: 8
    }

    ModalBackdrop {
        objectName: "settingsBackdrop"
        z: 5
        dismissible: true
        panel: settingsPanel
        onDismiss: content.closeSettings()
        opacity: Store.isSettingsWindowPresented ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: Springs.duration("overlay"); easing: Springs.easing("overlay") } }
    }
    Presence {
        objectName: "settingsLayer"
        z: 6
        kind: "menu"
        shown: Store.isSettingsWindowPresented
        anchors.centerIn: parent
        width: settingsPanel.implicitWidth
        height: settingsPanel.implicitHeight
        onShownChanged: if (shown) settingsPanel.forceActiveFocus()

        SettingsWindow {
            id: settingsPanel
            objectName: "settingsWindow"
            anchors.fill: parent
            enabled: Store.isSettingsWindowPresented && !content.isAlertPresented
            host: content
            Keys.onEscapePressed: content.closeSettings()
        }
    }

    ModalBackdrop {
        objectName: "aboutBackdrop"
        z: 7
        dismissible: true
        panel: aboutPanel
        onDismiss: content.closeAbout()
        opacity: Store.isAboutPresented ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: Springs.duration("overlay"); easing: Springs.easing("overlay") } }
    }
    Presence {
        objectName: "aboutLayer"
        z: 8
        kind: "menu"
        shown: Store.isAboutPresented
        anchors.centerIn: parent
        width: aboutPanel.implicitWidth
        height: aboutPanel.implicitHeight
        onShownChanged: {
            if (shown) aboutPanel.forceActiveFocus()
            else if (Store.isSettingsWindowPresented) settingsPanel.forceActiveFocus()
        }

        AboutWindow {
            id: aboutPanel
            objectName: "aboutWindow"
            anchors.fill: parent
            enabled: Store.isAboutPresented && !content.isAlertPresented
            onClose: content.closeAbout()
        }
    }

    Presence {
        id: toastPresence
        objectName: "toastLayer"
        z: 9
        kind: "toast"
        shown: content.toastID.length > 0
        width: Math.min(520, root.width - 56)
        height: toastCard.fullHeight
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: statusLine.height + 24

        UndoToast {
            id: toastCard
            objectName: "undoToast"
            width: toastPresence.width
            height: implicitHeight
            toast: root.shownToast
            onUndo: content.undoToast(root.shownToastID)
            onHoveredChanged: content.holdToast(root.shownToastID, hovered)
            onDismiss: {
                toastPresence.spring = "toastDismiss"
                content.dismissToast(root.shownToastID)
            }
        }
    }

    Loader {
        objectName: "alertLayer"
        z: 30
        anchors.fill: parent
        active: content.isAlertPresented
        focus: active
        sourceComponent: ErrorAlert {
            focus: true
            title: content.alertTitle
            message: content.alertMessage
            okText: content.okText
            onDismiss: content.dismissAlert()
        }
        onLoaded: item.forceActiveFocus()
    }
}
