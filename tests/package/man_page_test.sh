#!/bin/bash
# Each manual page renders without a single warning in groff, mandoc and man.
set -u
status=0
lint() {  # lint NAME COMMAND...: no output and a zero exit status
  local name=$1 output code
  shift
  output=$("$@" 2>&1)
  code=$?
  if [[ -n $output || $code -ne 0 ]]; then
    echo "FAILED: $name (exit status $code)"
    printf '%s\n' "$output"
    status=1
  fi
}
(($# > 0)) || { echo "FAILED: no manual page given"; exit 1; }
# A checker that is not installed is left out and named; the test is then
# skipped (77) unless another one failed.
missing=()
for tool in groff mandoc man; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
present() { [[ " ${missing[*]} " != *" $1 "* ]]; }
for page in "$@"; do
  name=$(basename "$page")
  present groff && lint "$name: groff -ww" groff -ww -man -Tutf8 -z "$page"
  present mandoc && lint "$name: mandoc lint" mandoc -T lint -W warning "$page"
  # man -l writes the page itself to stdout; only its warnings count here.
  # It renders with groff.
  present man && present groff && lint "$name: man -l --warnings" sh -c 'MANWIDTH=80 man --warnings -l "$1" >/dev/null' sh "$page"
  # In the C locale groff has no glyph beyond ASCII.
  present man && present groff && lint "$name: man -l --warnings in the C locale" \
    env LC_ALL=C sh -c 'MANWIDTH=80 man --warnings -l "$1" >/dev/null' sh "$page"
done
if ((status == 0 && ${#missing[@]} > 0)); then
  echo "SKIPPED: ${missing[*]} not installed (Debian packages groff-base, mandoc, man-db; tools/deps test)"
  exit 77
fi
exit "$status"
