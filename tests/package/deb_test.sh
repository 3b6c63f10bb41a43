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
# The time of the last commit, as a builder of a release would give it:
# every file in the package carries it.
epoch=$(git -C "$source" log -1 --format=%ct)
started=$(date +%s%N)
if ! (cd "$tree" && SOURCE_DATE_EPOCH=$epoch DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b) \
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
echo "sha256 $(sha256sum <"$deb" | cut -d' ' -f1)  $(basename "$deb")"
check "the package build ran the unit tests" grep -qE '^100% tests passed, 0 tests failed out of [1-9]' \
  "$scratch/build.log"
check "every file in the package has the commit's time" same \
  "$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC0 tar -t --full-time -v | awk '{ print $4 " " $5 }' | sort -u)" \
  "$(TZ=UTC0 date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')"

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
for library in libc6 libncursesw6 libtinfo6 libstdc++6; do
  check "depends on $library" grep -qxF "$library" <<<"$depends"
done

root=$scratch/root
dpkg -x "$deb" "$root" || { echo "FAILED: dpkg -x"; exit 1; }
check "the game uses the shared C++ runtime" grep -q 'NEEDED.*libstdc++\.so' \
  <(readelf -d "$root/usr/lib/games/zenkapur/zenkapur")
check "the menu entry is packaging/zenkapur.desktop" cmp "$root/usr/share/applications/zenkapur.desktop" \
  "$source/packaging/zenkapur.desktop"
check "exactly the game's files, in the games folders" same "$(tree_list "$root")" "$(printf '%s\n' \
  usr/games/zenkapur usr/games/zenkapur-bank usr/lib/games/zenkapur/zenkapur \
  usr/share/applications/zenkapur.desktop \
  usr/share/doc/zenkapur/README.md.gz usr/share/doc/zenkapur/changelog.gz \
  usr/share/doc/zenkapur/copyright usr/share/games/zenkapur/WORDS-NOTICE.txt \
  usr/share/games/zenkapur/WORDS.DAT usr/share/icons/hicolor/scalable/apps/zenkapur.svg \
  usr/share/man/man6/zenkapur-bank.6.gz usr/share/man/man6/zenkapur.6.gz)"
check "the bank is the committed one" cmp "$root/usr/share/games/zenkapur/WORDS.DAT" "$source/WORDS.DAT"
for page in man6/zenkapur-bank.6 man6/zenkapur.6; do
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
check "--help: where the record is" has "$out" "Every finished game is kept in"
check "--help: nothing on standard error" same "$err" ""
run "$game" --version
check "--version" same "$out" $'zenkapur 1.0\n'
check "--version: exit status 0" same "$status" 0
run "$root/usr/games/zenkapur-bank" --version
check "zenkapur-bank --version" same "$out" $'zenkapur-bank 1.0\n'
run "$game" /about
check "about text" same "$out" "$about_text"
check "about exit status" same "$status" 0

# The package's own smoke test (debian/tests, for autopkgtest), here on the
# unpacked tree: --version, the bank check and a short game in tmux from a
# folder without a bank, kept in the player's record.
check "debian/tests/smoke passes on the unpacked package" \
  env ZENKAPUR_ROOT="$root" AUTOPKGTEST_TMP="$scratch/smoke" bash "$source/debian/tests/smoke"
# The figures of the game the smoke test kept, through the command.
XDG_STATE_HOME=$scratch/smoke/state run "$game" /stats
check "/stats through the command: its figures" has "$out" $'Games played         1\n'
check "/stats through the command: exit status 0" same "$status" 0

finish
