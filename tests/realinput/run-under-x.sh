#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a program on a display of its own: Xvfb at 1024x768 (the office monitor) with the openbox
# window manager, so windows are placed, framed and activated as on a desktop.
set -euo pipefail
for tool in Xvfb openbox xdotool xmessage xwininfo xprop xmodmap; do
    command -v "$tool" >/dev/null || { echo "Falta $tool (make deps lo instala)." >&2; exit 1; }
done
work="$(mktemp -d)"
cleanup() {
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
    [ -n "${server:-}" ] && kill "$server" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# The server names its own free display.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -auth /dev/null >"$work/xvfb.log" 2>&1 &
server=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
# The window manager is up once it has named itself on the root window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
# The letters of Spanish names get keys of their own (spare keycodes of the US map). Otherwise
# xdotool maps each to a spare key just for its keystroke and maps it back at once, and a
# program that reads the key after that finds no letter there.
xmodmap -e "keycode 200 = aacute Aacute" -e "keycode 201 = eacute Eacute" \
    -e "keycode 202 = iacute Iacute" -e "keycode 203 = oacute Oacute" \
    -e "keycode 204 = uacute Uacute" -e "keycode 205 = ntilde Ntilde" \
    -e "keycode 206 = udiaeresis Udiaeresis" -e "keycode 207 = masculine ordfeminine"
export QT_QPA_PLATFORM=xcb
"$@"
