#!/usr/bin/env bash
# Starts the Firebird server on 127.0.0.1:3050 for the server-mode tests (installs it first).
# Prints nothing on success; the SYSDBA password stays in /etc/firebird/3.0/SYSDBA.password.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/install-deps.sh" --server >/dev/null

conf=/etc/firebird/3.0/firebird.conf
# Listen on the loopback address only.
grep -q '^RemoteBindAddress = 127.0.0.1' "$conf" || {
  sed -i 's/^RemoteBindAddress.*//' "$conf"
  echo 'RemoteBindAddress = 127.0.0.1' >> "$conf"
}
# Server tests keep their databases here; the server runs as the firebird user.
mkdir -p /tmp/velka-server-db && chmod 1777 /tmp/velka-server-db

if ! pidof fbguard >/dev/null 2>&1; then
  /etc/init.d/firebird3.0 start >/dev/null
fi
for _ in $(seq 1 50); do
  (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null && exit 0
  sleep 0.2
done
echo "The Firebird server did not start listening on 127.0.0.1:3050." >&2
exit 1
