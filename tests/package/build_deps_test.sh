#!/bin/bash
# tools/deps test installs every package that debian/control's
# Build-Depends names (debhelper-compat is debhelper's, and build-essential
# comes with any package build), so that the package test builds on a
# system that tools/deps set up.
set -u
source=$1
. "$(dirname "$0")/../support/checks.sh"

# The field's entries, one a line, alternatives split by blanks:
# continuation lines joined, versions, architectures and build profiles
# dropped.
build_depends=$(awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, ""); print; next }
                     on && /^[ \t]/ { print; next } { on = 0 }' "$source/debian/control" |
  tr ',' '\n' | sed 's/([^)]*)//g; s/\[[^]]*\]//g; s/<[^>]*>//g; s/|/ /g; s/^[[:space:]]*//; s/[[:space:]]*$//' |
  sed 's/\bdebhelper-compat\b/debhelper/' | grep -v '^$')
check "Build-Depends names packages" test -n "$build_depends"
installed=$("$source/tools/deps" --list test)
installs() {  # installs PACKAGE...: tools/deps test installs one of them
  local package
  for package in "$@"; do
    grep -qxF "$package" <<<"$installed" && return 0
  done
  return 1
}
while read -r -a alternatives; do
  check "tools/deps test installs ${alternatives[*]}" installs "${alternatives[@]}"
done <<<"$build_depends
build-essential"
finish
