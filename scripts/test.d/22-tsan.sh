#!/usr/bin/env bash
# The tests of the readings that run on several threads (the two stages, the
# helpers beside them, the check and the checked conversion they feed),
# built with ThreadSanitizer: any report of a data race fails the test.
set -euo pipefail
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cmake --preset tsan
cmake --build --preset tsan --target zarvel_tests
ctest --preset tsan -j2 -R 'SlicePipeline|HelperPool|LiftCheck|CheckedConvert|StreamAgainstModel|MemoryPipeline'
