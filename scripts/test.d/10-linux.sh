#!/usr/bin/env bash
# Linux build and the GoogleTest suites.
set -euo pipefail
cmake --preset dev
cmake --build --preset dev
ctest --preset dev -j2
