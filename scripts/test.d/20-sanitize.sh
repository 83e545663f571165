#!/usr/bin/env bash
# Every test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer: any report fails the test that caused it
# (leaks in libraries of others: tests/lsan.supp).
set -euo pipefail
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize -j2
