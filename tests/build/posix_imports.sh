#!/bin/sh
# posix_imports.sh NM LIST PROGRAM [SHOWN]
#
# Fails when PROGRAM imports a C library function named in LIST (the Linux
# and GNU calls other systems lack), naming each. With SHOWN, a program that
# does import some of them, it first checks that the check finds them there.
set -eu
nm=$1 list=$2 program=$3 shown=${4:-}

# The listed names that `binary` imports, one a line.
listed_imports() {
  "$nm" -D --undefined-only "$1" | awk '{ print $NF }' | sed 's/@.*//' | sort -u |
    awk -v list="$list" '
      BEGIN {
        while ((getline line < list) > 0) {
          if (line ~ /^#/ || line == "") continue
          if (line ~ /\*$/) prefix[substr(line, 1, length(line) - 1)] = 1
          else exact[line] = 1
        }
      }
      { if ($0 in exact) { print; next }
        for (p in prefix) if (index($0, p) == 1) { print; next } }'
}

if [ -n "$shown" ]; then
  found=$(listed_imports "$shown")
  if [ -z "$found" ]; then
    echo "FAILED: the check finds nothing in $shown, which imports some" >&2
    exit 1
  fi
  echo "ok: in $(basename "$shown") the check finds $(echo $found)"
fi

found=$(listed_imports "$program")
if [ -n "$found" ]; then
  echo "FAILED: $(basename "$program") imports calls other systems lack:" $found >&2
  exit 1
fi
echo "ok: $(basename "$program") imports none of the listed calls"
