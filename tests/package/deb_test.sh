#!/bin/bash
# The Debian package as a distribution builds it: dpkg-buildpackage on a
# clean copy of the tree, lintian on the result, then the .deb unpacked with
# dpkg -x and its command run from another folder: --help, --version, the
# about text and a game in a real terminal with the packaged word bank.
set -u
source=$1
scratch=$2
. "$(dirname "$0")/lib.sh"

# Without the tools to build and check a package, or without git to make a
# clean copy of the tree, the test is skipped (77) with the reason.
for tool in git dpkg-buildpackage lintian tmux; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (tools/deps test installs it)"
    exit 77
  fi
done
if ! git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "SKIPPED: $source is not a git working tree, so there is no clean copy to build"
  exit 77
fi

rm -rf "$scratch"
mkdir -p "$scratch/tree" "$scratch/cwd"

# What git tracks or would track, as it stands in the working tree: the
# build folders and whatever else is ignored stay behind. dpkg-buildpackage
# writes its results beside the tree, so into the scratch folder.
tree=$scratch/tree/zenkapur
mkdir "$tree"
(cd "$source" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do
    [[ -e $file || -L $file ]] && printf '%s\0' "$file"
  done | tar --null -T - -cf -) | tar -xf - -C "$tree" || { echo "FAILED: copying the tree"; exit 1; }

jobs=$(nproc)
((jobs > 8)) && jobs=8
started=$(date +%s%N)
if ! (cd "$tree" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b) \
    >"$scratch/build.log" 2>&1; then
  tail -n 60 "$scratch/build.log"
  echo "FAILED: dpkg-buildpackage -us -uc -b"
  exit 1
fi
took_ms=$((($(date +%s%N) - started) / 1000000))
printf 'dpkg-buildpackage -us -uc -b took %d.%03d s (parallel=%s)\n' \
  $((took_ms / 1000)) $((took_ms % 1000)) "$jobs"

changes=("$scratch"/tree/zenkapur_*.changes)
debs=("$scratch"/tree/zenkapur_*.deb)
if [[ ${#changes[@]} -ne 1 || ! -f ${changes[0]} || ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
  echo "FAILED: want one .changes and one .deb, got: ${changes[*]} ${debs[*]}"
  exit 1
fi
deb=${debs[0]}

# Every tag lintian knows, informational and pedantic ones included, is
# shown; errors and warnings fail the test.
lintian --pedantic --display-info --display-experimental "${changes[0]}" >"$scratch/lintian.log" 2>&1
echo "lintian --pedantic --display-info --display-experimental on the .changes:"
grep -v '^running with root privileges' "$scratch/lintian.log" | sed 's/^/  /'
check "lintian: no error and no warning" same "$(grep -E '^[EW]: ' "$scratch/lintian.log")" ""

check "package name" same "$(dpkg-deb -f "$deb" Package)" zenkapur
check "section" same "$(dpkg-deb -f "$deb" Section)" games
check "the maintainer of debian/control" same "$(dpkg-deb -f "$deb" Maintainer)" \
  "$(sed -n 's/^Maintainer: //p' "$source/debian/control")"
# The package names alone, one a line, versions dropped.
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*//; s/[[:space:]]//g')
for library in libc6 libncursesw6 libtinfo6; do
  check "depends on $library" grep -qxF "$library" <<<"$depends"
done

root=$scratch/root
dpkg -x "$deb" "$root" || { echo "FAILED: dpkg -x"; exit 1; }
check "exactly the game's files, in the games folders" same "$(tree_list "$root")" "$(printf '%s\n' \
  usr/games/zenkapur usr/games/zenkapur-bank usr/lib/games/zenkapur/zenkapur \
  usr/share/doc/zenkapur/README.md.gz usr/share/doc/zenkapur/changelog.gz \
  usr/share/doc/zenkapur/copyright usr/share/games/zenkapur/WORDS-NOTICE.txt \
  usr/share/games/zenkapur/WORDS.DAT \
  usr/share/man/man1/zenkapur-bank.1.gz usr/share/man/man6/zenkapur.6.gz)"
check "the bank is the committed one" cmp "$root/usr/share/games/zenkapur/WORDS.DAT" "$source/WORDS.DAT"
for page in man1/zenkapur-bank.1 man6/zenkapur.6; do
  check "$page is the source page, compressed" \
    cmp <(gzip -dc "$root/usr/share/man/$page.gz") "$source/man/${page#*/}"
done
check "the copyright file is debian/copyright" cmp "$root/usr/share/doc/zenkapur/copyright" \
  "$source/debian/copyright"

# The word lists' notice, word for word as their own packages give it (the
# blanks at line ends aside), is the licence of WORDS.DAT.
copyright=$root/usr/share/doc/zenkapur/copyright
check "WORDS.DAT is under the word lists' licence" \
  awk 'BEGIN { RS = "" } /^Files: WORDS\.DAT\n/ && /\nLicense: SCOWL(\n|$)/ { found = 1 }
       END { exit !found }' "$copyright"
notice=$(scowl_licence "$copyright")
for words in wamerican wbritish; do
  if [[ -r /usr/share/doc/$words/copyright ]]; then
    check "the notice is $words's copyright file" \
      same "$notice" "$(sed 's/[[:space:]]*$//' "/usr/share/doc/$words/copyright")"
  else
    echo "FAILED: /usr/share/doc/$words/copyright to compare with is missing (tools/deps test)"
    failed=$((failed + 1))
  fi
done
check_notice "$root/usr/share/games/zenkapur/WORDS-NOTICE.txt" "$copyright"
check "the notice's permission is there" has "$notice" "Permission to use, copy, modify, distribute and sell these word
  lists"

cd "$scratch/cwd" || exit 1
game=$root/usr/games/zenkapur
run "$game" --help
check "--help: exit status 0" same "$status" 0
check "--help: usage" has "$out" "Usage: zenkapur [/mono]"
check "--help: the switches, /? quoted" has "$out" '/about, "/?", /help'
check "--help: the keys" has "$out" "F1                  the help"
check "--help: where the bank is" has "$out" "The word bank is $root/usr/share/games/zenkapur/WORDS.DAT."
check "--help: the manual page" has "$out" "See zenkapur(6)"
check "--help: nothing on standard error" same "$err" ""
run "$game" --version
check "--version" same "$out" $'zenkapur 1.0\n'
check "--version: exit status 0" same "$status" 0
run "$root/usr/games/zenkapur-bank" --version
check "zenkapur-bank --version" same "$out" $'zenkapur-bank 1.0\n'
run "$game" /about
check "about text" same "$out" "$about_text"
check "about exit status" same "$status" 0
run "$root/usr/games/zenkapur-bank" check "$root/usr/share/games/zenkapur/WORDS.DAT"
check "the packaged tool passes the packaged bank" same "$status" 0

# A short game in tmux, started from a folder without a bank: the launcher
# must take the game to the data folder's bank, here made a small one of
# two words. Close the opening help, guess one word, then the other if it
# was not the secret; a win ends the game and N the program.
small_bank=CRANESLATE
bank=$root/usr/share/games/zenkapur/WORDS.DAT
printf %s "$small_bank" >"$bank"
export TMUX=
# A socket path has a short limit, which a deep build folder can pass.
sock_dir=$(mktemp -d)
sock=$sock_dir/tmux
tmux_() { tmux -S "$sock" -f "$scratch/tmux.conf" "$@"; }
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$sock_dir"' EXIT
echo "set -g status off" >"$scratch/tmux.conf"
screen() { tmux_ capture-pane -p -t play 2>/dev/null; }
wait_for() {  # wait_for TEXT...: until the screen shows one of them
  local tries text
  for ((tries = 0; tries < 100; tries++)); do
    for text in "$@"; do
      [[ $(screen) == *"$text"* ]] && return 0
    done
    sleep 0.1
  done
  printf 'never showed %q; the screen:\n%s\n' "$*" "$(screen)"
  return 1
}
# The player's record goes to the scratch folder, not the caller's home.
printf -v command 'LANG=C.UTF-8 XDG_STATE_HOME=%q %q; echo $? >%q' "$scratch/state" "$game" \
  "$scratch/rc"
played() {
  tmux_ new-session -d -s play -x 40 -y 25 -c "$scratch/cwd" "$command" || return 1
  wait_for "Guess the ZenKAPur" || return 1
  tmux_ send-keys -t play x
  wait_for "Guess 1/6" || return 1
  tmux_ send-keys -t play crane Enter
  wait_for "Guess 2/6" "Genius! The word was CRANE" || return 1
  if [[ $(screen) != *"The word was"* ]]; then
    tmux_ send-keys -t play slate Enter
    wait_for "Magnificent! The word was SLATE" || return 1
  fi
  wait_for "Play again (Y/N)?" || return 1
  tmux_ send-keys -t play n
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    [[ -s $scratch/rc ]] && return 0
    sleep 0.1
  done
  echo "the game did not end"
  return 1
}
check "a short game is won with the data folder's bank" played
check "the game ended with exit status 0" same "$(cat "$scratch/rc" 2>/dev/null)" 0
check "no bank was made in the caller's folder" same "$(ls -A "$scratch/cwd")" ""
check "the bank is unchanged" same "$(cat "$bank")" "$small_bank"
check "the won game is kept in the player's record" same \
  "$(cut -d' ' -f3 "$scratch/state/zenkapur/record.txt" 2>/dev/null)" won

finish
