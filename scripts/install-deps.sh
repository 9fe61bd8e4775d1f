#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the connector needs.
# Idempotent and quick when everything is present. --server adds the Firebird server and the
# X server of the window tests; --gates the tools of scripts/ci-gates.sh (clang-tidy, lintian);
# --windows what the Windows build needs.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev          # QtCore for the core, QtWidgets for the desktop program
  libqt6sql6-sqlite               # the SQLite driver of QtSql: the run history
  libsystemd-dev                  # the journal entries and the watchdog of the service
  firebird-dev                    # firebird/Interface.h (the OO API of the client)
  firebird3.0-server-core         # the client library with the embedded engine
  firebird3.0-utils               # isql-fb, gstat: handy for looking at databases by hand
  libgtest-dev
  fonts-dejavu-core               # Greek glyphs for the desktop window (also offscreen in tests)
  dpkg-dev file                   # the .deb: dpkg-shlibdeps finds its library dependencies
  systemd                         # systemd-analyze: the packaging test rates the unit's hardening
  clang-format                    # the format check of the test script
)
for option in "$@"; do
case $option in
--server)
  packages+=(firebird3.0-server)  # the server on 127.0.0.1 for the server-mode tests
  # A real X server for the window tests of focus and tray (ctest label xvfb) and for
  # scripts/screenshots.sh: Xvfb, a window manager, a tray host, xlogo as another application,
  # ImageMagick's import for the screenshots.
  packages+=(xvfb openbox trayer x11-apps imagemagick)
  ;;
--gates)
  # scripts/ci-gates.sh: the tidy check, and lintian, which the packaging test runs where it
  # is installed.
  packages+=(clang-tidy lintian)
  ;;
--windows)
  # The Windows build (scripts/windows-build.sh): the MinGW-w64 cross compiler with posix
  # threads, GoogleTest's sources for its tests, wine to run them, NSIS and zip for the
  # installer and the portable zip, Xvfb and ImageMagick for the window's screenshot.
  packages+=(g++-mingw-w64-x86-64-posix ninja-build wine wine64 nsis zip xvfb x11-utils imagemagick)
  ;;
esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
