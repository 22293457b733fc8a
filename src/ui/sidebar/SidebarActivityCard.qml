import QtQuick

// The card that announces background organising beside the collapsed notch. Its contents come with the
// activity card; until then it reserves its place and draws nothing.
Item {
    property var feed: null
}
