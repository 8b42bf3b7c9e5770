#!/usr/bin/env bash
# Installs the browser tests' Node packages, exactly as package-lock.json pins them, into
# FOLDER/node_modules; does nothing when that lock is already installed there.
# Usage: tests/browser/install-packages.sh FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
folder=$1
mkdir -p "$folder"
if cmp -s "$here/package-lock.json" "$folder/installed-lock.json" && [ -d "$folder/node_modules" ]; then
    exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$folder/"
# Node trusts only the certificates it was built with; a machine that reaches the registry
# through its own authority lists that in the system's store, so Node is pointed at it too.
system_store=/etc/ssl/certs/ca-certificates.crt
if [ -z "${NODE_EXTRA_CA_CERTS:-}" ] && [ -r "$system_store" ]; then
    export NODE_EXTRA_CA_CERTS=$system_store
fi
# puppeteer-core drives the installed Chromium; it downloads no browser of its own.
(cd "$folder" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
cp "$here/package-lock.json" "$folder/installed-lock.json"
