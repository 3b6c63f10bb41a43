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
