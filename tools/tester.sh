#!/usr/bin/env bash
# Sets up, builds and runs every test: the core's and the host's GoogleTest suites, the page's
# Node tests, the end-to-end tests in headless chromium, then every fuzz target briefly on its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/construire.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
# Fuzz targets: their seed corpus, then a few seconds of mutation each (build-fuzz/, clang-14).
tools/fuzz.sh tout "${TESSARO_FUZZ_SECONDES:-5}"
