#!/bin/bash
# The launcher made for the build tree, which tools/play starts: it answers
# --help and --version as the installed one does, names the committed bank
# and a manual page that can be read here, and hands anything else to the
# game, run in the source folder from wherever it is started.
set -u
build=$1
source=$2
. "$(dirname "$0")/lib.sh"
# man -l on PAGE formats it; what it says on failure, shown.
man_reads() {
  local said
  said=$(MANPAGER=cat man -l "$1" 2>&1 >/dev/null) || { echo "$said"; return 1; }
}
launcher=$build/play/zenkapur
source=$(cd -P -- "$source" && pwd)
cd /

run "$launcher" --version
check "--version" same "$out" $'zenkapur 1.0\n'
check "--version: exit status" same "$status" 0
run "$launcher" --help
check "--help: exit status" same "$status" 0
check "--help names the committed bank" has "$out" "The word bank is $source/WORDS.DAT."
manual=$(sed -n 's/^See \(.*\) for the rules, the word bank and the failure reports\.$/\1/p' <<<"$out")
if command -v man >/dev/null; then
  check "--help names the page for man -l" same "${manual%% /*}" "man -l"
  check "man -l reads the page it names" man_reads "${manual#man -l }"
else
  check "--help names the page's file" test -f "$manual"
fi
run "$launcher" /about
check "/about goes to the game" same "$out" "$about_text"
check "/about: exit status" same "$status" 0
run "$launcher" --help x
check "'--help x' goes to the game" has "$out" "Illegal function call in module ZENKAPUR at address "
check "'--help x': the game's failure status" same "$status" 255
finish
