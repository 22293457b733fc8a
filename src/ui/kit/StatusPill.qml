import QtQuick
import Zavik.Ui

// A short state text at the end of a row; emphasised, it takes the accent.
PillLabel {
    property bool isEmphasized: false
    ink: isEmphasized ? Colors.zavikAccent : Colors.zavikSecondaryText
    fill: isEmphasized ? Colors.fade(Colors.zavikAccent, 0.16) : Colors.fade(Colors.zavikControlFill, 0.44)
}
