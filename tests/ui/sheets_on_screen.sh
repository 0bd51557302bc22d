#!/bin/sh
# Runs the sheets demo on a display of its own (Xvfb) with the accessibility
# bus, and the AT-SPI script that presses its buttons. Run inside
# dbus-run-session. Arguments: the demo, the script, the screenshot folder,
# a scratch folder. Exit status: the script's, else the demo's.
set -u
demo=$1 press=$2 shots=$3 scratch=$4

# Xvfb picks a free display and writes its number to the pipe.
rm -f "$scratch/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
bus=""
demo_pid=""
trap 'kill $demo_pid $bus $xvfb 2>/dev/null' EXIT
while [ ! -s "$scratch/display" ]; do
  kill -0 $xvfb 2>/dev/null || { echo "Xvfb did not start" >&2; exit 3; }
  sleep 0.05
done
DISPLAY=:$(head -n 1 "$scratch/display")
export DISPLAY

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$scratch/at-spi.log" 2>&1 &
bus=$!

QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
  "$demo" "$shots" >"$scratch/demo.out" 2>"$scratch/demo.err" &
demo_pid=$!

/usr/bin/python3 "$press" 2>"$scratch/press.err"
pressed=$?
if [ $pressed -ne 0 ]; then
  cat "$scratch/press.err" >&2
  exit $pressed
fi
wait $demo_pid
demo_status=$?
demo_pid=""
cat "$scratch/demo.out"
exit $demo_status
