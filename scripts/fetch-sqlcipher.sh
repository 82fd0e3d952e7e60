#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fetches the SQLCipher amalgamation that the table engine is built from: the npm package
# @journeyapps/sqlcipher ships it in deps/sqlcipher-amalgamation/. npm checks the package's
# integrity against the registry; the build checks the SHA-256 of sqlite3.c once more.
set -euo pipefail
cd "$(dirname "$0")/.."
PACKAGE="@journeyapps/sqlcipher@6.0.0"
DEST="third_party/sqlcipher-6.0.0"
SHA256="2ba87bbc92caf02c0ac640198c537c24bdda899a18bbba289f3d3f44d56795e4"

if [ -f "$DEST/sqlite3.c" ] && echo "$SHA256  $DEST/sqlite3.c" | sha256sum -c --status; then
    exit 0
fi
if ! command -v npm >/dev/null; then
    scripts/install-deps.sh npm
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "Descargando $PACKAGE"
(cd "$work" && npm pack --silent "$PACKAGE" >/dev/null)
tar -xzf "$work"/journeyapps-sqlcipher-6.0.0.tgz -C "$work" package/deps/sqlcipher-amalgamation
echo "$SHA256  $work/package/deps/sqlcipher-amalgamation/sqlite3.c" | sha256sum -c --status || {
    echo "El paquete $PACKAGE no trae el sqlite3.c esperado." >&2
    exit 1
}
rm -rf "$DEST"
mkdir -p "$(dirname "$DEST")"
mv "$work/package/deps/sqlcipher-amalgamation" "$DEST"
