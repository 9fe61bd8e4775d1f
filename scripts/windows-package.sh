#!/usr/bin/env bash
# Packages the Windows build of scripts/windows-build.sh: a folder with the two programs, the
# Qt and MinGW runtime libraries they load (found by following their imports, nothing more),
# the Qt plugins for the window, the style and the run history, the README and the licence
# texts; from it an installer (NSIS, packaging/windows/velkaconnector.nsi) and a zip to unpack
# into an ERP folder. Everything goes to build/windows/dist/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/windows
build=$out/build
qt=$out/qt6-mingw
[ -f "$build/cli/velkaconnector-cli.exe" ] || { echo "windows-package: run scripts/windows-build.sh first" >&2; exit 1; }
version=$(sed -n 's/^project(velkaconnector VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist=$out/dist
stage=$dist/velkaconnector
rm -rf "$dist"
mkdir -p "$stage"

cp "$build/app/velkaconnector.exe" "$build/cli/velkaconnector-cli.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage"/*.exe
# The window's platform and style, and the SQLite driver of the run history.
for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll sqldrivers/qsqlite.dll; do
  mkdir -p "$stage/$(dirname "$plugin")"
  cp "$qt/plugins/$plugin" "$stage/$plugin"
done

# Every library the programs and plugins import, and the ones those import, from Qt and the
# MinGW runtime; the system's own libraries (kernel32.dll...) are found in none of these.
search=("$qt/bin" /usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib)
while :; do
  added=0
  while read -r dll; do
    [ -e "$stage/$dll" ] && continue
    for folder in "${search[@]}"; do
      if [ -f "$folder/$dll" ]; then cp "$folder/$dll" "$stage/"; added=1; break; fi
    done
  done < <(find "$stage" -name '*.exe' -o -name '*.dll' | xargs -r x86_64-w64-mingw32-objdump -p |
           sed -n 's/^\s*DLL Name: //p' | sort -u)
  [ "$added" -eq 1 ] || break
done
x86_64-w64-mingw32-strip --strip-unneeded "$stage"/*.dll  # the MinGW runtime comes with its symbols

# The README and the licences of what the folder holds.
cp README.md "$stage/README.md"
mkdir -p "$stage/licences"
cp /usr/share/common-licenses/LGPL-3 "$stage/licences/LGPL-3.txt"
cp /usr/share/common-licenses/GPL-3 "$stage/licences/GPL-3.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licences/mingw-w64-runtime.txt"
cat >"$stage/licences/README.txt" <<TEXT
velka connector $version for Windows carries these libraries of others:

- Qt 6.4.2 (Qt6*.dll and the plugin folders), under the GNU Lesser General
  Public License version 3 (LGPL-3.txt, which builds on GPL-3.txt). Its source is Debian 12's
  source package qt6-base 6.4.2+dfsg-10 (https://sources.debian.org/src/qt6-base/6.4.2+dfsg-10/);
  the libraries are unmodified builds of it and may be replaced by other builds of Qt 6.4.
- SQLite 3.40.1 (inside the Qt SQL driver), in the public domain.
- The GCC runtime (libstdc++-6.dll, libgcc_s_seh-1.dll): GPL 3 with the GCC Runtime Library
  Exception (gcc-runtime.txt).
- The MinGW-w64 thread library (libwinpthread-1.dll): MIT (expat) licence
  (mingw-w64-runtime.txt, section "mingw-w64-libraries/winpthreads").
TEXT

# The installer; the uninstaller removes exactly the files it installed.
(cd "$stage" && find . -type f | sed 's|^\./||; s|/|\\|g' | sort) |
  sed 's/^/  Delete "$INSTDIR\\/; s/$/"/' >"$dist/uninstall-files.nsh"
(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||; s|/|\\|g' | sort -r) |
  sed 's/^/  RMDir "$INSTDIR\\/; s/$/"/' >>"$dist/uninstall-files.nsh"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DUNINSTALL_FILES="$dist/uninstall-files.nsh" \
  -DOUTFILE="$dist/velkaconnector-$version-windows-x64-setup.exe" packaging/windows/velkaconnector.nsi
rm "$dist/uninstall-files.nsh"

# The portable folder: unpacked into the ERP's folder, the programs use it as their data folder.
(cd "$stage" && zip -qr9 "$dist/velkaconnector-$version-windows-x64-portable.zip" .)
ls -l "$dist"/*.exe "$dist"/*.zip | awk '{print "windows-package:", $5, $9}'
