#!/usr/bin/env bash
# Takes the screenshots of the desktop window in docs/screenshots/ (linked from the README):
# a private X server (Xvfb) with a window manager (openbox) and a tray (trayer), the window on
# fresh demo databases, idle, during a run, after a failed timed run, the history window and
# the tray menu, and the setup view of a first run. Needs the ci build (it builds the programs
# it runs) and the packages of scripts/install-deps.sh --server.
set -euo pipefail
cd "$(dirname "$0")/.."
source /work/ccache-env.sh 2>/dev/null || true
cmake --preset ci >/dev/null
cmake --build --preset ci -j2 --target velka-window-screenshots app_gui_db_test >/dev/null

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
pids=("$xvfb")
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY=$display QT_QPA_PLATFORM=xcb
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
trayer --edge top --align right --widthtype request --height 24 --SetDockType true >/dev/null 2>&1 &
pids+=($!)
sleep 1

mkdir -p docs/screenshots
build/ci/tests/app/velka-window-screenshots docs/screenshots
# The setup view of a first run, on real databases (the test saves its views there).
VELKA_SCREENSHOTS_DIR=docs/screenshots build/ci/tests/app/app_gui_db_test --gtest_filter='FirstRun.*' >/dev/null
