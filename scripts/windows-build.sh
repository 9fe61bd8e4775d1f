#!/usr/bin/env bash
# Cross-builds the two programs for Windows x86_64 with MinGW-w64 (posix threads) against the
# Qt for Windows in ../shared/qt6-mingw (or $VELKA_QT_MINGW_DIR), warnings as errors, with the
# unit tests that need no database; then, unless --build-only: runs the programs and those
# tests under wine, makes the installer and the portable zip (scripts/windows-package.sh).
# Everything goes under build/windows/: the build in build/windows/build, the packages in
# build/windows/dist.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/windows
mode=${1:-all}

scripts/install-deps.sh --windows
# The Qt for Windows: $VELKA_QT_MINGW_DIR, else the shared folder beside the checkout, else the
# machine's shared folder (a CI clone may live elsewhere than the working copy).
qt_source=""
for candidate in "${VELKA_QT_MINGW_DIR:-}" "$root/../shared/qt6-mingw" /work/shared/qt6-mingw; do
  if [ -n "$candidate" ] && [ -f "$candidate/qt6-mingw.tar.xz" ] && [ -f "$candidate/mingw-w64-x86_64-posix.cmake" ]; then
    qt_source=$candidate
    break
  fi
done
if [ -z "$qt_source" ]; then
  echo "windows-build: SKIPPED: no Qt for Windows (qt6-mingw.tar.xz and mingw-w64-x86_64-posix.cmake) in" \
       "\$VELKA_QT_MINGW_DIR, $root/../shared/qt6-mingw or /work/shared/qt6-mingw; set VELKA_QT_MINGW_DIR" >&2
  exit 0
fi

# The packed Qt is unpacked once per copy of it (a stamp remembers which).
mkdir -p "$out"
stamp=$(stat -c '%s %Y' "$qt_source/qt6-mingw.tar.xz")
if [ ! -f "$out/qt6-mingw.stamp" ] || [ "$(cat "$out/qt6-mingw.stamp")" != "$stamp" ]; then
  rm -rf "$out/qt6-mingw"
  tar -xJf "$qt_source/qt6-mingw.tar.xz" -C "$out"
  echo "$stamp" >"$out/qt6-mingw.stamp"
fi
qt=$out/qt6-mingw

# The Firebird headers of the host serve the Windows build too (the client is loaded at run
# time); they are reached through a folder of their own so that no other host header is.
mkdir -p "$out/include"
for header in firebird ibase.h iberror.h; do ln -sfn "/usr/include/$header" "$out/include/$header"; done

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$qt_source/mingw-w64-x86_64-posix.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DFIREBIRD_INCLUDE_DIR="$out/include" -DVELKA_WERROR=ON -DVELKA_UNITY_CORE=ON "${launcher[@]}" >/dev/null
cmake --build "$out/build" -j"$(nproc)"

[ "$mode" = "--build-only" ] && exit 0
scripts/windows-test.sh
scripts/windows-package.sh
