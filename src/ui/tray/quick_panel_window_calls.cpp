/*
 * Holds the one shared set of window calls, made on first use.
 */
#include "ui/tray/quick_panel_window_calls.h"

QuickPanelWindowCalls &QuickPanelWindowCalls::program()
{
    static QuickPanelWindowCalls calls;
    return calls;
}
