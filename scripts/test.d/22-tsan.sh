#!/usr/bin/env bash
# The tests of what runs on a thread of its own (the flush of a file being
# written) and of the conversions that write through it, built with
# ThreadSanitizer: any report of a data race fails the test.
set -euo pipefail
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cmake --preset tsan
cmake --build --preset tsan --target zarvel_tests
ctest --preset tsan -j2 -R 'BackgroundFlush|OutputFile|StreamAgainstModel|MemoryPipeline'
