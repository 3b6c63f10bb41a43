#!/bin/bash
# The Debian package as CPack builds it, unpacked with dpkg -x: its fields,
# its files, the about text through the launcher, and a game in a real
# terminal that plays with the packaged word bank.
set -u
build=$1
source=$2
scratch=$3
. "$(dirname "$0")/lib.sh"

rm -rf "$scratch"
mkdir -p "$scratch/out" "$scratch/cwd"
cd "$build" || exit 1
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAILED: cpack -G DEB"
  exit 1
fi
debs=("$scratch"/out/*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
  echo "FAILED: want one .deb, got: ${debs[*]}"
  exit 1
fi
deb=${debs[0]}

check "package name" same "$(dpkg-deb -f "$deb" Package)" zenkapur
check "section" same "$(dpkg-deb -f "$deb" Section)" games
# The package names alone, one a line, versions dropped.
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*//; s/[[:space:]]//g')
for library in libc6 libncursesw6 libtinfo6 libstdc++6; do
  check "depends on $library" grep -qxF "$library" <<<"$depends"
done
check "has a maintainer" has "$(dpkg-deb -f "$deb" Maintainer)" "@"

root=$scratch/root
dpkg -x "$deb" "$root" || { echo "FAILED: dpkg -x"; exit 1; }
check "exactly the game's files are packaged" same "$(tree_list "$root")" "$(printf '%s\n' \
  usr/bin/zenkapur usr/bin/zenkapur-bank usr/libexec/zenkapur/zenkapur \
  usr/share/doc/zenkapur/README.md usr/share/man/man1/zenkapur-bank.1.gz \
  usr/share/man/man6/zenkapur.6.gz usr/share/zenkapur/WORDS.DAT)"
check "the bank is the committed one" cmp "$root/usr/share/zenkapur/WORDS.DAT" "$source/WORDS.DAT"
run "$root/usr/bin/zenkapur-bank" check "$root/usr/share/zenkapur/WORDS.DAT"
check "the packaged tool passes the packaged bank" same "$status" 0
for page in man1/zenkapur-bank.1 man6/zenkapur.6; do
  check "$page is the source page, compressed" \
    cmp <(gzip -dc "$root/usr/share/man/$page.gz") "$source/man/${page#*/}"
done

run "$root/usr/bin/zenkapur" /about
check "about text" same "$out" "$about_text"
check "about exit status" same "$status" 0

# A game in tmux, started from a folder without a bank: the launcher must
# take the game to the packaged one. Close the opening help, enter the
# bank's first word, then end with Ctrl+C (or N after a win at once).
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
printf -v command 'LANG=C.UTF-8 %q; echo $? >%q' "$root/usr/bin/zenkapur" "$scratch/rc"
first_word=$(head -c 5 "$source/WORDS.DAT" | tr A-Z a-z)
played() {
  tmux_ new-session -d -s play -x 40 -y 25 -c "$scratch/cwd" "$command" || return 1
  wait_for "Guess the ZenKAPur" || return 1
  tmux_ send-keys -t play x
  wait_for "Guess 1/6" || return 1
  tmux_ send-keys -t play "$first_word" Enter
  wait_for "Guess 2/6" "The word was" || return 1
  if [[ $(screen) == *"The word was"* ]]; then
    tmux_ send-keys -t play n
  else
    tmux_ send-keys -t play C-c
  fi
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    [[ -s $scratch/rc ]] && return 0
    sleep 0.1
  done
  echo "the game did not end"
  return 1
}
check "a game plays with the packaged bank" played
check "the game ended with exit status 0" same "$(cat "$scratch/rc" 2>/dev/null)" 0
check "no bank was made in the caller's folder" same "$(ls -A "$scratch/cwd")" ""
check "the packaged bank is unchanged" cmp "$root/usr/share/zenkapur/WORDS.DAT" "$source/WORDS.DAT"

finish
