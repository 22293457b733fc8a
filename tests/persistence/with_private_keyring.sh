#!/bin/sh
# Runs a command against a keyring daemon of its own, unlocked, with a scratch home. Meant to run under
# dbus-run-session so that the daemon and its bus end with the command. Any failure to set this up
# fails the run: a keyring test that silently did not run would prove nothing.
set -eu

if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    echo "with_private_keyring: no session bus; run under dbus-run-session" >&2
    exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# --unlock reads the login keyring's password from standard input and creates that keyring if needed.
if ! daemon_env=$(printf '%s' zavik-test-password | gnome-keyring-daemon --unlock --components=secrets); then
    echo "with_private_keyring: gnome-keyring-daemon could not be started" >&2
    exit 1
fi
for assignment in $daemon_env; do
    export "$assignment"
done

# The daemon forks before it owns its bus name; wait (boundedly) until it does.
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; do
    tries=$((tries + 1))
    if [ "$tries" -ge 100 ]; then
        echo "with_private_keyring: the keyring daemon never appeared on the bus" >&2
        exit 1
    fi
    sleep 0.1
done

export ZAVIK_PRIVATE_KEYRING=1
status=0
"$@" || status=$?
exit "$status"
