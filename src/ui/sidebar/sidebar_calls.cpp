/*
 * Holds the process-wide calls, built on first use and returned by reference so that they can be
 * set in place.
 */
#include "ui/sidebar/sidebar_calls.h"

SidebarCalls &SidebarCalls::program()
{
    static SidebarCalls calls;
    return calls;
}
