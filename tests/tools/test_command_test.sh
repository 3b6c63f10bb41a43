#!/bin/bash
# tools/test on stand-ins for the build tools: a stage whose build fails, one
# whose tests fail and one whose tools are missing are each reported as
# such beside a stage that passes, each with its own log, and the exit
# status is not 0; with every stage passing it is.
set -u
source=$1
. "$(dirname "$0")/../support/checks.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree
bin=$scratch/bin
mkdir -p "$tree/tools" "$bin"
cp "$source/tools/test" "$tree/tools/test"
printf '#!/bin/sh\nexit 0\n' >"$tree/tools/deps"
chmod +x "$tree/tools/deps"

# The system's own commands that the script uses, and no other.
for command in bash env cat mkdir rm mktemp mkfifo tee grep awk tr tail nproc dirname; do
  ln -s "$(command -v "$command")" "$bin/$command"
done
stub() {
  printf '#!/bin/bash\n%s\n' "$2" >"$bin/$1"
  chmod +x "$bin/$1"
}
for command in make g++ tmux pkg-config x86_64-w64-mingw32-g++ wine64; do
  stub "$command" 'exit 0'
done
# The sanitizer build fails; the portable tests fail one of three; the
# package build is a run of its own.
stub cmake 'if [[ "$*" == "--build build-sanitize" ]]; then echo "the sanitizer build broke"; exit 1; fi'
stub ctest 'case "$*" in
  *build-portable*) echo "the portable test output"
                    echo "67% tests passed, 1 tests failed out of 3"; exit 8 ;;
  *"-R ^package"*) echo "100% tests passed, 0 tests failed out of 1" ;;
  *) echo "100% tests passed, 0 tests failed out of 3" ;;
esac'

run() {
  out=$(cd "$tree" && PATH=$bin JOBS=4 tools/test "$@" 2>&1)
  status=$?
}
row() { awk -v stage="$1" '$1 == stage { $1 = $1; print }' <<<"$out"; }

run native sanitize portable web
check "a stage failed: the exit status is 1" same "$status" 1
check "the stage that passed" has "$(row native)" "native passed 4 0"
check "the build that failed" has "$(row sanitize)" "sanitize FAILED 0 0"
check "the tests that failed" has "$(row portable)" "portable FAILED 2 1"
check "the stage without its tools" same "$(row web)" \
  "web skipped - - - not installed: em++ node npm chromium"
check "the failed build's log is shown" has "$out" "the sanitizer build broke"
check "the failed tests' log is shown" has "$out" "the portable test output"
for stage in native sanitize portable; do
  check "$stage has its log" test -s "$tree/build/test-logs/$stage.log"
done

run native windows
check "every stage passed: the exit status is 0" same "$status" 0
check "the Windows stage" has "$(row windows)" "windows passed 3 0"

run native nonesuch
check "an unknown stage is refused" same "$status" 2
finish
