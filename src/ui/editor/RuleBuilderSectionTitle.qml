import QtQuick
import Zavik.Ui

// A heading of the expanded editor, shown as given: the caller translates it or passes a fixed word.
ZText {
    font.pixelSize: 13
    font.weight: Type.semibold
}
