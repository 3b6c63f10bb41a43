#!/bin/bash
# cmake --install with another prefix and DESTDIR: the files land where the
# launcher looks for them, and the launcher still works once the tree is
# moved, reached through PATH or through links.
set -u
build=$1
source=$2
scratch=$3
. "$(dirname "$0")/lib.sh"

rm -rf "$scratch"
mkdir -p "$scratch/elsewhere" "$scratch/links"
cd "$scratch/elsewhere" || exit 1

if ! DESTDIR="$scratch/stage" cmake --install "$build" --prefix /opt/zenkapur >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"
  echo "FAILED: cmake --install"
  exit 1
fi
tree=$scratch/stage/opt/zenkapur

check "exactly the game's files are installed" same "$(tree_list "$tree")" "$(printf '%s\n' \
  bin/zenkapur bin/zenkapur-bank libexec/zenkapur/zenkapur share/applications/zenkapur.desktop \
  share/doc/zenkapur/README.md share/doc/zenkapur/copyright \
  share/icons/hicolor/scalable/apps/zenkapur.svg \
  share/man/man6/zenkapur-bank.6.gz share/man/man6/zenkapur.6.gz \
  share/zenkapur/WORDS-NOTICE.txt share/zenkapur/WORDS.DAT)"
for program in bin/zenkapur bin/zenkapur-bank libexec/zenkapur/zenkapur; do
  check "$program is executable" test -x "$tree/$program"
done
check "the bank is the committed one" cmp "$tree/share/zenkapur/WORDS.DAT" "$source/WORDS.DAT"
check "the licences go with the bank" cmp "$tree/share/doc/zenkapur/copyright" "$source/debian/copyright"
check_notice "$tree/share/zenkapur/WORDS-NOTICE.txt" "$source/debian/copyright"
for page in man6/zenkapur-bank.6 man6/zenkapur.6; do
  check "$page is the source page, compressed" \
    cmp <(gzip -dc "$tree/share/man/$page.gz") "$source/man/${page#*/}"
done

# Nothing may depend on the prefix it was installed for.
moved="$scratch/moved here"
mv "$tree" "$moved"
ln -s "$moved/bin/zenkapur" "$scratch/links/absolute"
ln -s "../moved here/bin/zenkapur" "$scratch/links/relative"
ln -s relative "$scratch/links/chained"

about_from() {  # about_from NAME COMMAND...: the about text, exit status 0
  local name=$1
  shift
  run "$@"
  check "$name: about text" same "$out" "$about_text"
  check "$name: exit status" same "$status" 0
}
about_from "absolute path" "$moved/bin/zenkapur" /about
about_from "relative path" "../moved here/bin/zenkapur" /ABOUT
about_from "found on PATH" env PATH="$moved/bin:$PATH" zenkapur /help
about_from "absolute link" "$scratch/links/absolute" "/?"
about_from "link to a relative link" "$scratch/links/chained" " /About"

# --help and --version alone are the launcher's; the help names the bank
# where the tree is now.
run "$scratch/links/chained" --help
check "--help through links: exit status 0" same "$status" 0
check "--help names the moved bank" has "$out" "The word bank is $moved/share/zenkapur/WORDS.DAT."
run "$moved/bin/zenkapur" --version
check "--version" same "$out" $'zenkapur 1.0\n'
# Any other command line is the game's, which starts and, on a pipe, finds
# no terminal: the help and version switches are not a prefix match.
game_gets() {  # game_gets ARGS...: the launcher hands them to the game
  run "$moved/bin/zenkapur" "$@"
  check "'$*' goes to the game" has "$out" "Illegal function call in module ZENKAPUR at address "
  check "'$*': the game's failure status" same "$status" 255
}
game_gets --help x
game_gets --version --help
game_gets --HELP
game_gets -help
game_gets "--help "

# An empty last argument makes the tail "/about ", no switch: the game
# starts, finds no terminal on a pipe, and its failure status comes through.
run "$moved/bin/zenkapur" /about ""
check "arguments arrive unchanged: the game starts" \
  has "$out" "Illegal function call in module ZENKAPUR at address "
check "the game's failure status passes through" same "$status" 255

# Without its data folder the game must not run in the caller's folder,
# where it would make an empty WORDS.DAT of its own.
mv "$moved/share/zenkapur" "$scratch/data-away"
run "$moved/bin/zenkapur" /about
check "no data folder: the game is not started" same "$out" ""
check "no data folder: exit status 255" same "$status" 255
check "no data folder: says so" has "$err" "cannot enter the data folder"

finish
