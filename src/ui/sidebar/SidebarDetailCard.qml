import QtQuick

// The detail card of one ring cell, beside the open notch. Its contents come with the detail cards; until
// then it reserves its place and draws nothing.
Item {
    property int cell: -1
}
