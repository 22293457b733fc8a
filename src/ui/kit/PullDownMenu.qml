import QtQuick
import QtQuick.Controls
import Zavik.Ui

// Every pull-down menu of the views: in the kit's colours, and as wide as its widest entry, so that no title
// is cut in a language that says it longer.
Menu {
    id: menu

    width: {
        let widest = 200
        for (let i = 0; i < menu.count; ++i) {
            const entry = menu.itemAt(i)
            if (entry) widest = Math.max(widest, entry.implicitWidth)
        }
        return widest + menu.leftPadding + menu.rightPadding
    }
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
