#!/usr/bin/env bash
# Runs the Windows build of scripts/windows-build.sh under wine: the unit tests that need no
# database; `--version` and `--help` of the command-line program; the exit code and message
# when no Firebird client can be used (no Firebird for Windows is installed in the wine prefix);
# the desktop program started on a private X server (Xvfb) in a fresh data folder and in one
# whose ERP database cannot be opened, its setup view checked on the screenshots kept in
# build/windows/screenshots/ (--screenshot: also in docs/screenshots/).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/windows
build=$out/build
[ -x "$build/cli/velkaconnector-cli.exe" ] || { echo "windows-test: run scripts/windows-build.sh first" >&2; exit 1; }

export WINEDEBUG=-all WINEPREFIX=$out/wineprefix WINEDLLOVERRIDES="mscoree,mshtml="
# No desktop integration of the prefix (menus, file types) on the machine running the tests.
export WINEARCH=win64
runtime="$(winepath -w "$out/qt6-mingw/bin" 2>/dev/null);Z:\\usr\\lib\\gcc\\x86_64-w64-mingw32\\12-posix;Z:\\usr\\x86_64-w64-mingw32\\lib"
export WINEPATH=$runtime
if [ ! -d "$WINEPREFIX/drive_c" ]; then
  wineboot --init >/dev/null 2>&1
  wineserver -w
fi
export QT_PLUGIN_PATH; QT_PLUGIN_PATH=$(winepath -w "$out/qt6-mingw/plugins")

failures=0
check() {  # check DESCRIPTION CONDITION...
  local what=$1; shift
  if "$@"; then echo "ok    $what"; else echo "FAIL  $what" >&2; failures=$((failures + 1)); fi
}

# The unit tests.
while read -r test; do
  [ -n "$test" ] || continue
  exe=$(find "$build/tests/windows" -name "$test" -print -quit)
  if wine "$exe" --gtest_brief=1 >"$out/$test.log" 2>&1; then
    echo "ok    $test ($(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$out/$test.log" | head -1), all passed)"
  else
    echo "FAIL  $test:" >&2; cat "$out/$test.log" >&2; failures=$((failures + 1))
  fi
done <"$build/windows-tests.txt"

cli=$build/cli/velkaconnector-cli.exe
version=$(wine "$cli" --version 2>&1 | tr -d '\r')
check "--version prints the version ($version)" grep -q "1\.0" <<<"$version"
help=$(wine "$cli" --help 2>&1 | tr -d '\r')
check "--help lists the commands" grep -q "sync-docs" <<<"$help"

# A data folder with the ERP's settings and no Firebird anywhere: the start-up ends with 2.
home=$out/no-client-home
rm -rf "$home"; mkdir -p "$home"
printf '[DB]\r\npath=C:\\ERP\\ERP.FDB\r\nusername=SYSDBA\r\n' >"$home/settings.ini"
set +e
message=$(wine "$cli" --home "$(winepath -w "$home")" sync-docs 2>&1 | tr -d '\r')
code=${PIPESTATUS[0]}
set -e
check "no Firebird client: exit code 2 (got $code)" test "$code" = 2
check "no Firebird client: the message says so ($(head -c 160 <<<"$message" | tr '\n' ' '))" \
  grep -qi "no Firebird server runs" <<<"$message"

# The window on a private X server (Xvfb), the Windows platform plugin drawing it. The steps
# above ran without a display, and the wine session they started (wineserver and its desktop
# process) has none: a program joining that session draws nowhere. So each window test starts
# with no wine session and an X server of its own.
mkdir -p "$out/screenshots"
rm -f "$out"/screenshots/windows-*.png
xvfb=""
trap 'kill $xvfb 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
endWineSession() {
  wineserver -k 2>/dev/null || true
  wineserver -w
}

# showSetupView NAME HOME: starts the desktop program with HOME as its data folder and waits up
# to a minute and a half (wine starts its services on the first run) for its setup view to be
# mapped and drawn; the screen is then kept in $out/screenshots/NAME.png and the view's own
# part of it in $out/screenshots/NAME-view.png. Fails when the view did not show.
showSetupView() {
  local name=$1 home=$2 shot=$out/screenshots/$1.png geometry="" colours=0 program
  local display=:$((190 + RANDOM % 100)) windowsHome
  # Before the session ends: winepath runs in one, without the display.
  windowsHome=$(winepath -w "$home")
  endWineSession
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  DISPLAY=$display VELKA_HOME=$windowsHome wine "$build/app/velkaconnector.exe" >"$out/$name.log" 2>&1 &
  program=$!
  for _ in $(seq 45); do
    sleep 2
    geometry=$(DISPLAY=$display xwininfo -name "velka connector: setup" 2>/dev/null |
               awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF}
                    /Height:/{h=$NF} /Map State: IsViewable/{v=1} END{if (v) print w "x" h "+" x "+" y}')
    [ -n "$geometry" ] || continue
    # Mapped; once more after the drawing has settled.
    sleep 3
    DISPLAY=$display import -window root "$shot" 2>/dev/null || continue
    convert "$shot" -crop "$geometry" +repage "${shot%.png}-view.png"
    colours=$(convert "${shot%.png}-view.png" -format %k info:)
    break
  done
  DISPLAY=$display xwininfo -root -children 2>/dev/null | sed -n 's/^ *0x[0-9a-f]* "\([^"]*\)".*/      window: \1/p' | sort -u
  kill "$program" 2>/dev/null || true
  endWineSession
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  # A drawn view holds its fields, labels and buttons: far more than the few colours of an
  # empty or black area.
  [ -n "$geometry" ] && [ "$colours" -gt 16 ]
}

# A folder with no settings: the first-run setup view, asking for both databases.
fresh=$out/fresh-home
rm -rf "$fresh"; mkdir -p "$fresh"
check "a fresh data folder: the setup view shows under wine (see $out/screenshots/windows-setup-view.png)" \
  showSetupView windows-setup-view "$fresh"
# A folder that names both databases, with no Firebird client: the start-up fails, the setup
# view opens again with the reason beside the ERP fields, in red. (The ERP file exists, so the
# start-up goes as far as loading the client instead of warning of a missing company first.)
configured=$out/configured-home
rm -rf "$configured"; mkdir -p "$configured"
: >"$configured/ERP.FDB"
printf '[DB]\r\npath=%s\r\nusername=SYSDBA\r\n' "$(winepath -w "$configured/ERP.FDB")" >"$configured/settings.ini"
printf '[General]\r\ndbdatabase=C:\\POS\\POS.FDB\r\n' >"$configured/velka.ini"
check "a configured folder without a Firebird client: the setup view shows under wine" \
  showSetupView windows-setup-view-no-client "$configured"
red=$(convert "$out/screenshots/windows-setup-view-no-client-view.png" -fuzz 12% -fill white +opaque "#b00020" \
        -fill black -opaque "#b00020" -format '%[fx:round(w*h*(1-mean))]' info: 2>/dev/null || echo 0)
check "  ... the reason in red ($red red pixels)" test "$red" -gt 50
if [ "${1:-}" = "--screenshot" ]; then
  cp "$out/screenshots/windows-setup-view.png" "$out/screenshots/windows-setup-view-no-client.png" docs/screenshots/
fi

[ "$failures" -eq 0 ] || { echo "windows-test: $failures failed" >&2; exit 1; }
echo "windows-test: all passed"
