import QtQuick
import QtQuick.Controls
import Zavik.Ui

// The builder's pull-down menus, in the kit's colours.
Menu {
    palette.window: Colors.zavikModalPanel
    palette.base: Colors.zavikModalPanel
    palette.text: Colors.primaryText
    palette.windowText: Colors.primaryText
    palette.buttonText: Colors.primaryText
    palette.highlight: Colors.zavikAccent
    palette.highlightedText: Colors.zavikSelectedText
    palette.light: Colors.zavikModalPanel
    palette.mid: Colors.zavikHairline
    palette.dark: Colors.zavikHairline
}
