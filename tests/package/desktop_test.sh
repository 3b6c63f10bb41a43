#!/bin/bash
# The menu entry and its icon: the entry valid for desktop-file-validate,
# run in a terminal, naming the installed command and the icon that is
# installed; the icon well-formed SVG. Skipped (77) without the validators.
set -u
entry=$1
icon=$2
. "$(dirname "$0")/../support/checks.sh"

for tool in desktop-file-validate xmllint; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (Debian packages desktop-file-utils, libxml2-utils; tools/deps test)"
    exit 77
  fi
done

check "desktop-file-validate passes the entry" same "$(desktop-file-validate "$entry" 2>&1)" ""
key() { sed -n "s/^$1=//p" "$entry"; }
check "the entry runs in a terminal" same "$(key Terminal)" true
check "it starts the installed command" same "$(key Exec)" zenkapur
check "its icon is the installed one" same "$(key Icon)" "$(basename "$icon" .svg)"
check "the entry is a game" has "$(key Categories)" "Game;"
check "the icon is well-formed SVG" xmllint --noout "$icon"
check "the icon is an SVG image" has "$(xmllint --xpath 'name(/*)' "$icon")" svg
finish
