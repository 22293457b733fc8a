import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// The About panel over the main window: the product, its tagline, its web site, its developer and the
// running version. Opening a link leaves the panel open.
FocusScope {
    id: root

    readonly property var texts: about.texts
    readonly property AboutPresentation presentation: about
    signal close()

    implicitWidth: 380
    implicitHeight: column.implicitHeight + 48

    AboutPresentation {
        id: about
        store: Store
    }

    GlassSurface {
        anchors.fill: parent
        cornerRadius: 20
    }
    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 18

        ModalHeader {
            Layout.fillWidth: true
            title: root.texts.title
            subtitle: root.texts.subtitle
            systemImage: "sparkles"
            closeHelp: root.texts.closeHelp
            onClose: root.close()
        }
        SettingsDivider {}
        ColumnLayout {
            id: lines
            // One title column for the three lines, as wide as the widest title.
            readonly property real titleWidth: Math.max(52, Math.ceil(Math.max(websiteLine.titleImplicitWidth,
                                                                              developerLine.titleImplicitWidth,
                                                                              versionLine.titleImplicitWidth)))
            Layout.fillWidth: true
            spacing: 10
            InfoLine {
                id: websiteLine
                titleWidth: lines.titleWidth
                objectName: "websiteLine"
                Layout.fillWidth: true
                title: root.texts.websiteTitle
                value: about.websiteAddress
                link: about.websiteLink
                focus: true
                onActivated: (link) => about.openLink(link)
            }
            InfoLine {
                id: developerLine
                titleWidth: lines.titleWidth
                objectName: "developerLine"
                Layout.fillWidth: true
                title: root.texts.developerTitle
                value: root.texts.developerName
                link: about.developerLink
                onActivated: (link) => about.openLink(link)
            }
            InfoLine {
                id: versionLine
                titleWidth: lines.titleWidth
                objectName: "versionLine"
                Layout.fillWidth: true
                title: root.texts.versionTitle
                value: about.versionText
            }
        }
    }
}
