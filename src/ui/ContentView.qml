import QtQuick
import Zavik.Ui

// The main window's root view with its pages; the main-window pages fill it.
Item {
}
