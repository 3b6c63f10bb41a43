#!/bin/bash
# The committed WORDS.DAT is what its documented command makes from Debian's
# English word lists today.
set -eu -o pipefail
tool=$1
committed=$2
lists=(/usr/share/dict/american-english /usr/share/dict/british-english)
for list in "${lists[@]}"; do
  [[ -r $list ]] || { echo "skipped: $list is not installed (wamerican, wbritish)"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cat "${lists[@]}" | "$tool" build --lower-only -o "$scratch/WORDS.DAT"
if cmp -s "$scratch/WORDS.DAT" "$committed"; then
  echo "WORDS.DAT is up to date: $(( $(stat -c %s "$committed") / 5 )) words"
else
  echo "WORDS.DAT differs from what the word lists give now; regenerate it with:"
  echo "  cat ${lists[*]} | zenkapur-bank build --lower-only -o WORDS.DAT"
  exit 1
fi
