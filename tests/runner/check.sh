#!/usr/bin/env bash
# check.sh CASES - a test program started by hand runs each case in a process
# of its own and reports them as one run: a case that fails, crashes or exits
# in the middle fails the run and is listed by name; filters still choose.
set -uo pipefail
cases=$1
failures=0
expect() {  # expect WHAT OUTPUT TEXT... - each TEXT is in OUTPUT
  local what=$1 output=$2
  shift 2
  for pattern in "$@"; do
    grep -qF -- "$pattern" <<<"$output" || { echo "FAIL: $what: no '$pattern' in:"; echo "$output"; failures=$((failures + 1)); }
  done
}
status_is() {  # status_is WHAT WANTED GOT
  [[ $2 == "$3" ]] || { echo "FAIL: $1: exit status $3, wanted $2"; failures=$((failures + 1)); }
}

output=$(env -u FENDRAL_TEST_CHILD "$cases" 2>&1)
status_is "the whole run" 1 $?
expect "the whole run" "$output" \
  "[==========] Running 8 tests, each in a process of its own." \
  "[       OK ] Values/Param.PassesAlone/Value2 (" \
  "[  PASSED  ] 4 tests." \
  "[  SKIPPED ] Runner.Skips" \
  "[  FAILED  ] 3 tests, listed below:" \
  "[  FAILED  ] Runner.Fails" \
  "[  FAILED  ] Runner.Crashes (did not finish, killed by signal Aborted)" \
  "[  FAILED  ] Runner.ExitsInTheMiddle (did not finish, exit status"

output=$(env -u FENDRAL_TEST_CHILD "$cases" --gtest_filter='Runner.Pass*:Values/*' 2>&1)
status_is "a filter of passing cases" 0 $?
expect "a filter of passing cases" "$output" "[==========] Running 4 tests, each in a process of its own." "[  PASSED  ] 4 tests."

output=$(env -u FENDRAL_TEST_CHILD "$cases" --gtest_filter='-Runner.Pass*:Values/*' --gtest_fail_fast 2>&1)
status_is "fail fast" 1 $?
expect "fail fast" "$output" "[==========] 1 test ran." "[  FAILED  ] Runner.Fails"

# An exact name (as CTest gives) runs in this process, as gtest's own main does.
output=$(env -u FENDRAL_TEST_CHILD "$cases" --gtest_filter=Runner.Fails 2>&1)
status_is "one case by name" 1 $?
expect "one case by name" "$output" "[==========] Running 1 test from 1 test suite." "[  FAILED  ] 1 test, listed below:"

((failures == 0)) && echo "check.sh: every case alone, reported as one run"
((failures == 0))
