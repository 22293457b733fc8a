#!/usr/bin/env bash
# Runs a test on a desktop of its own: a virtual X screen (the first free display from the given number
# down), a session bus with the accessibility bus that the session's launcher starts on demand, and a plain
# window manager when one is installed; with ZAVIK_E2E_TRAY set, a tray (trayer) that shows tray icons.
# Usage: run_on_desktop.sh DISPLAY_NUMBER COMMAND [ARGUMENTS...]
set -euo pipefail
if [ -z "${ZAVIK_E2E_INSIDE:-}" ]; then
    export ZAVIK_E2E_INSIDE=1
    number=$1
    shift
    exec xvfb-run -a -n "$number" -s "-screen 0 1440x900x24" dbus-run-session -- "$0" "$@"
fi
unset QT_QPA_PLATFORM
wm=
if command -v openbox >/dev/null; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
fi
# A tray at the screen's bottom edge for the journeys that have one.
tray=
if [ -n "${ZAVIK_E2E_TRAY:-}" ] && command -v trayer >/dev/null; then
    trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true >/dev/null 2>&1 &
    tray=$!
fi
status=0
"$@" || status=$?
# A window manager or tray that has already gone is no failure of the test's.
[ -n "$tray" ] && { kill "$tray" 2>/dev/null || true; }
[ -n "$wm" ] && { kill "$wm" 2>/dev/null || true; }
[ "$status" -ne 0 ] && echo "run_on_desktop.sh: the test ended with status $status" >&2
exit "$status"
