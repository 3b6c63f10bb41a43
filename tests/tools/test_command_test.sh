#!/bin/bash
# tools/test on stand-ins for the build tools: a stage whose build fails, one
# whose tests fail and one whose tools are missing are each reported as
# such beside a stage that passes, each with its own log, and the exit
# status is not 0; with every stage passing it is. The counts are the
# suites' own, skipped tests are listed with their reasons, and the page
# tests' packages come from tools/deps, never from the registry during the
# tests.
set -u
source=$1
. "$(dirname "$0")/../support/checks.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree
bin=$scratch/bin
mkdir -p "$tree/tools" "$tree/tests/web" "$bin"
cp "$source/tools/test" "$source/tools/deps" "$tree/tools/"

# The system's own commands that the scripts use, and no other.
for command in bash env cat mkdir rm mktemp mkfifo tee grep awk tr tail nproc dirname id; do
  ln -s "$(command -v "$command")" "$bin/$command"
done
stub() {
  printf '#!/bin/bash\n%s\n' "$2" >"$bin/$1"
  chmod +x "$bin/$1"
}
for command in make g++ tmux pkg-config x86_64-w64-mingw32-g++ wine64; do
  stub "$command" 'exit 0'
done
stub dpkg-query 'printf "install ok installed"'
# The sanitizer build fails; the portable tests fail one of three; the
# package build is a run of its own, which passes unless PACKAGE_FAILS is set,
# and whose failing output holds the summary of the ctest inside it.
stub cmake 'if [[ "$*" == "--build build-sanitize" ]]; then echo "the sanitizer build broke"; exit 1; fi'
cat >"$bin/ctest" <<'EOF'
#!/bin/bash
junit=
while (($#)); do
  [[ $1 == --output-junit ]] && junit=$2
  all+="$1 "
  shift
done
# testcase NAME STATUS [SKIP-MESSAGE] OUTPUT, escaped as ctest escapes it.
testcase() {
  local output=${*: -1}
  output=${output//&/&amp;}
  output=${output//</&lt;}
  printf '\t<testcase name="%s" classname="%s" time="0.1" status="%s">\n' "$1" "$1" "$2"
  case $2 in
    fail) printf '\t\t<failure message=""/>\n' ;;
    notrun) printf '\t\t<skipped message="%s"/>\n' "$3" ;;
  esac
  printf '\t\t<system-out>%s\n</system-out>\n\t</testcase>\n' "$output"
}
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<testsuite name="t" tests="3" failures="0" skipped="0">'
  case "$all" in
    *build-portable*)
      echo "the portable test output" >&2
      testcase build.posix-imports run "imports checked"
      testcase Limited.Plays run "played"
      testcase Limited.Refuses fail "refused <wrongly>" ;;
    *"-R ^package"*)
      if [[ -n "${PACKAGE_FAILS:-}" ]]; then
        echo "  5 - inner.test (Skipped)" >&2
        echo "100% tests passed, 0 tests failed out of 59" >&2
        testcase package.deb fail "lintian: E: zenkapur: something
  5 - inner.test (Skipped)
100% tests passed, 0 tests failed out of 59"
      else
        testcase package.deb run "sha256 of the package: 1234abcd"
      fi ;;
    *build-wine*)
      testcase wine.a run ""; testcase wine.b run ""; testcase wine.c run "" ;;
    *)
      testcase first run "fine & well"
      testcase second run ""
      testcase dictionaries notrun SKIP_RETURN_CODE=77 "the word lists are not installed"
      testcase third run "" ;;
  esac
  echo '</testsuite>'
} >"$junit"
case "$all" in
  *build-portable*) exit 8 ;;
  *"-R ^package"*) [[ -z "${PACKAGE_FAILS:-}" ]] || exit 8 ;;
esac
exit 0
EOF
chmod +x "$bin/ctest"
run() {
  out=$(cd "$tree" && PATH=$bin JOBS=4 tools/test "$@" 2>&1)
  status=$?
}
# A stage's row of the table, without its seconds.
row() { awk -v stage="$1" '$1 == stage { $6 = ""; $0 = $0; $1 = $1; print }' <<<"$out"; }
log() { cat "$tree/build/test-logs/$1.log"; }
lacks() { [[ $1 != *"$2"* ]] || { printf 'unwanted %q in\n%s\n' "$2" "$1"; return 1; }; }

run native sanitize portable web
check "a stage failed: the exit status is 1" same "$status" 1
check "the stage that passed, its skipped test counted" same "$(row native)" \
  "native passed 4 0 1 the skips' reasons: build/test-logs/native.log"
check "the build that failed" same "$(row sanitize)" "sanitize FAILED 0 0 0"
check "the tests that failed" same "$(row portable)" "portable FAILED 2 1 0"
check "the stage without its tools" same "$(row web)" \
  "web skipped - - - not installed: em++ node chromium"
check "the failed build's log is shown" has "$out" "the sanitizer build broke"
check "the failed tests' log is shown" has "$out" "the portable test output"
for stage in native sanitize portable; do
  check "$stage has its log" test -s "$tree/build/test-logs/$stage.log"
done
check "a skipped test's reason is in the log" has "$(log native)" \
  $'---- dictionaries skipped (SKIP_RETURN_CODE=77); what it said:\n    the word lists are not installed\n'
check "the package test's output is kept when it passes" has "$(log native)" \
  $'---- package.deb passed; its output:\nsha256 of the package: 1234abcd'
check "a passed test's output is not shown otherwise" lacks "$(log native)" "fine & well"

# The package build fails, its output full of the ctest inside it: one test
# failed, the others counted as before.
PACKAGE_FAILS=1 run native
check "a failed package build is one test" same "$(row native)" \
  "native FAILED 3 1 1 the skips' reasons: build/test-logs/native.log"

run native windows
check "every stage passed: the exit status is 0" same "$status" 0
check "the Windows stage" same "$(row windows)" "windows passed 3 0 0"

# The browser stage with its tools; the registry refuses unless told.
for command in em++ chromium; do
  stub "$command" 'exit 0'
done
# The page tests' packages are installed once "$scratch/installed" is; the
# registry refuses unless REGISTRY is "serves", and says whom it saw.
stub node "[[ -e $scratch/installed ]] && exit 0
echo 'playwright-core 1.57.0 is not installed'; exit 77"
stub npm "echo \"\$PWD \$*\" >>$scratch/registry
[[ \${REGISTRY:-} == serves ]] || { echo 'npm error code EAI_AGAIN'; exit 1; }
: >$scratch/installed"
rm -f "$scratch/registry"
run web
check "without the page tests' packages: the exit status is 1" same "$status" 1
check "without them the stage is skipped with the reason" same "$(row web)" \
  "web skipped - - - playwright-core 1.57.0 is not installed"
check "set-up tried the registry once, in tests/web" same "$(cat "$scratch/registry")" \
  "$tree/tests/web ci --ignore-scripts --prefer-offline --no-audit --no-fund --loglevel=error"

deps=$(cd "$tree" && PATH=$bin REGISTRY=serves tools/deps test 2>&1)
check "set-up installs them" same "$?" 0
check "set-up says so" has "$deps" "Installing the page tests' npm packages"
rm -f "$scratch/registry"
run web
check "with them the stage passes" same "$(row web)" "web passed 3 0 1 the skips' reasons: build/test-logs/web.log"
check "the tests never reached the registry" test ! -e "$scratch/registry"

run native nonesuch
check "an unknown stage is refused" same "$status" 2
check "the unknown stage is named" has "$out" "no stage named nonesuch"
help=$(cd "$tree" && PATH=$bin tools/test --help 2>"$scratch/stderr")
check "--help: the exit status is 0" same "$?" 0
check "--help: the usage, on standard output" has "$help" "usage: tools/test [STAGE...]"
check "--help: the stages" has "$help" "fuzz      the libFuzzer targets"
check "--help: nothing on standard error" same "$(cat "$scratch/stderr")" ""
finish
