# A tally of named checks for the shell tests; finish prints it and fails
# when any check failed.

passed=0
failed=0
check() {  # check NAME COMMAND...: the command succeeds
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
  fi
}
same() { [[ $1 == "$2" ]] || { printf 'want %q\ngot  %q\n' "$2" "$1"; return 1; }; }
has() { [[ $1 == *"$2"* ]] || { printf 'no %q in\n%s\n' "$2" "$1"; return 1; }; }
finish() {
  echo "$passed passed, $failed failed"
  ((failed == 0))
}
