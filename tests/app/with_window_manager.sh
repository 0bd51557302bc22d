#!/bin/sh
# Runs a window test under a small window manager (twm) on the display that
# run-on-xvfb made, so that its windows get title bars and its screenshots show
# their titles. Arguments: the test program and its arguments.
set -u
rc=$(mktemp)
cat >"$rc" <<'TWMRC'
RandomPlacement
NoGrabServer
TitleFont "fixed"
MenuFont "fixed"
IconFont "fixed"
ResizeFont "fixed"
IconManagerFont "fixed"
TWMRC
twm -f "$rc" >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null; rm -f "$rc"' EXIT
"$@"
