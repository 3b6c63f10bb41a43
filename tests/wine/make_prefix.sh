#!/bin/sh
# A fresh Wine prefix at $WINEPREFIX, and its server kept running for the
# tests, so that no test waits for either. Usage: make_prefix.sh WINE64 WINESERVER
set -eu
wine=$1
server=$2
"$server" -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
# No Mono and no Gecko: nothing here needs them, and asking would stall.
WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i >/dev/null 2>&1
"$server" -w
# Kept up until the clean-up test stops it, with Wine's services: the first
# program started brings those up, and they would hold on to that program's
# terminal for as long as the server runs.
"$server" -p </dev/null >/dev/null 2>&1
"$wine" wineboot </dev/null >/dev/null 2>&1
