#!/bin/bash
# zenkapur-bank build and check: exit statuses, messages and the bytes made.
set -u
tool=$1
. "$(dirname "$0")/../support/checks.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

# Five-letter words every 26th of the alphabet apart, in lower case.
words() {
  awk -v n="$1" 'BEGIN { for (k = 0; k < n; k++) { w = ""; r = k
    for (i = 0; i < 5; i++) { w = sprintf("%c", 97 + r % 26) w; r = int(r / 26) }
    print w } }'
}

# Mixed case, duplicates, wrong lengths, CR LF, a lone CR, a digit, a
# non-ASCII letter, and a last line without a line end.
printf 'zonal\r\nAbase\rABACK\nabase\nabcd\nabcdef\nab1de\n\xc3\xa9clat\nZonal\n\nabbey' > list.txt

"$tool" build list.txt -o mixed.dat; status=$?
check "build from a file succeeds" same "$status" 0
check "build keeps five letters of either case, sorted, once each" same "$(cat mixed.dat)" ABACKABASEABBEYZONAL
check "build from standard input" same "$("$tool" build < list.txt)" ABACKABASEABBEYZONAL
check "build from -" same "$("$tool" build - < list.txt)" ABACKABASEABBEYZONAL
check "--lower-only leaves out words with a capital" \
  same "$("$tool" build --lower-only list.txt)" ABASEABBEYZONAL

# A UTF-8 byte-order mark is no part of the first word.
printf '\xef\xbb\xbfabase\r\nzonal\r\n' > bom.txt
check "a UTF-8 byte-order mark is skipped" same "$("$tool" build bom.txt)" ABASEZONAL

# UTF-16, with either byte-order mark or none: refused, with the advice.
while IFS=: read -r name encoding; do
  printf 'abase\nzonal\n' | iconv -f UTF-8 -t "$encoding" > "$name.txt"
  out=$("$tool" build "$name.txt" -o "$name.dat" 2>&1); status=$?
  check "$name: refused" same "$status" 1
  check "$name: says to convert it" has "$out" "$name.txt is UTF-16 text; convert it to UTF-8 first"
  check "$name: nothing written" test ! -e "$name.dat"
done <<'EOF2'
utf16-marked:UTF-16
utf16le:UTF-16LE
utf16be:UTF-16BE
EOF2
out=$(printf '\xff\xfea\0b\0' | "$tool" build 2>&1); status=$?
check "UTF-16 on standard input is named so" has "$out" "standard input is UTF-16 text"

out=$("$tool" check mixed.dat 2>&1); status=$?
check "a built bank passes check" same "$status" 0
check "check names the word count" has "$out" "a correct bank of 4 words"

words 6553 > most.txt
"$tool" build most.txt -o most.dat; status=$?
check "6553 words build" same "$status" 0
check "6553 words make 32765 bytes" same "$(stat -c %s most.dat)" 32765
check "the largest bank passes check" "$tool" check most.dat

words 6554 > many.txt
out=$("$tool" build many.txt -o many.dat 2>&1); status=$?
check "6554 words are refused" same "$status" 1
check "the refusal names the count" has "$out" "6554 words"
check "a refused build writes nothing" test ! -e many.dat

out=$(printf 'abcde\nABCDE\n' | "$tool" build -o one.dat 2>&1); status=$?
check "a single word is refused" same "$status" 1
check "the single-word refusal says so" has "$out" "1 word"
check "nor is it written" test ! -e one.dat

# Broken banks: each condition reported with its first offending entry.
printf 'ZONALABaSE\r\n' > bad.dat
cp bad.dat bad.copy
chmod 444 bad.dat
out=$("$tool" check bad.dat 2>&1); status=$?
check "a broken bank fails check" same "$status" 1
check "a length not a multiple of 5" has "$out" 'length 12 is not a multiple of 5: short last entry "\r\n" at offset 10'
check "the first byte that is not a capital" has "$out" 'byte 0x61 at offset 7 is not a capital A-Z, in entry "ABaSE" at offset 5'
check "the first pair out of order" has "$out" 'out of order: entry "ABaSE" at offset 5 comes after "ZONAL" at offset 0'
check "check leaves the file alone" cmp -s bad.dat bad.copy

printf 'ABACKABACKABASE' > equal.dat
check "equal neighbours do no harm" "$tool" check equal.dat

printf 'ABACK' > short.dat
out=$("$tool" check short.dat 2>&1); status=$?
check "one word fails check" same "$status" 1
check "fewer than two words" has "$out" "holds 1 word, fewer than the two"

{ cat most.dat; printf 'ZZZZZ'; } > long.dat
out=$("$tool" check long.dat 2>&1); status=$?
check "6554 words fail check" same "$status" 1
check "more than 32765 bytes, with the first entry past it" \
  has "$out" 'length 32770 is more than 32765 bytes: entry "ZZZZZ" at offset 32765'
check "too long is the only fault there" same "$(wc -l <<< "$out")" 1

# The command line.
out=$("$tool" --help); status=$?
check "--help succeeds" same "$status" 0
check "--help shows both commands" has "$out" "zenkapur-bank check FILE"
out=$("$tool" --version); status=$?
check "--version succeeds" same "$status" 0
check "--version is the name and version" same "$out" "zenkapur-bank 1.0"
out=$("$tool" frobnicate 2>&1); status=$?
check "an unknown command is a usage error" same "$status" 2
check "and is called a command" has "$out" "zenkapur-bank: unknown command frobnicate"
for args in "--frobnicate" "build --frobnicate"; do
  out=$("$tool" $args 2>&1); status=$?
  check "$args is a usage error" same "$status" 2
  check "$args is called an option" has "$out" "zenkapur-bank: unknown option --frobnicate"
done
out=$("$tool" build missing.txt 2>&1 > /dev/null); status=$?
check "a missing list fails" same "$status" 1
check "and says why on standard error" has "$out" "missing.txt"
"$tool" check missing.dat 2> /dev/null; status=$?
check "checking a missing file fails" same "$status" 1
mkfifo fifo.dat
"$tool" check fifo.dat 2> /dev/null; status=$?
check "checking a FIFO fails without waiting" same "$status" 1

finish
