import QtQuick
import Zavik.Ui

// Every text of the views: plain text only, so a file named like markup is shown as written and never
// fetches anything.
Text {
    textFormat: Text.PlainText
    color: Colors.primaryText
    font.pixelSize: Type.body
}
