# Shared by the install and package tests: the named checks and the run of
# an installed launcher with its output taken through a pipe.

. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# The about text as bytes, for standard output that is a pipe.
about_text=$(printf 'ZenKAPur 1.0\r\nGuess the secret five-letter word in six tries.\r\n\r\nUse %s when running on a monochrome display\r\nEND' "'/mono'")
about_text=${about_text%END}

# run PROGRAM ARGS...: sets out (stdout bytes, kept exact with a sentinel),
# err and status; input is never a terminal.
run() {
  local err_file
  err_file=$(mktemp)
  out=$("$@" </dev/null 2>"$err_file"; status=$?; printf END; exit "$status")
  status=$?
  out=${out%END}
  err=$(<"$err_file")
  rm -f "$err_file"
}

# Every file and link under a folder, relative to it, sorted.
tree_list() { (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort); }

# The licence of WORDS.DAT in a copyright file as plain text: the word
# lists' notice.
scowl_licence() {
  awk '/^License: SCOWL$/ { on = 1; next } on && /^[^ ]/ { on = 0 } on' "$1" | sed 's/^ //; s/^\.$//'
}

# check_notice FILE COPYRIGHT: FILE, beside an installed WORDS.DAT, ends with
# the word lists' notice as COPYRIGHT gives it.
check_notice() {
  local licence
  licence=$(scowl_licence "$2")
  check "the word lists' notice is beside the bank" test -f "$1"
  check "it holds the licence of WORDS.DAT in full" same "$(tail -n "$(wc -l <<<"$licence")" "$1")" "$licence"
}
