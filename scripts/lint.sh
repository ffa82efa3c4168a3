#!/usr/bin/env bash
# Fails on an unformatted file or a clang-tidy warning. Needs the compile commands of
# the default build: cmake --preset default
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files '*.cpp' '*.hpp')
clang-format --dry-run --Werror "${sources[@]}"
echo "clang-format: ${#sources[@]} files formatted"

# Headers are checked through the files that include them. The Windows and WASI files are
# not in the Linux build's compile commands; the cross compilers check them with -Werror.
mapfile -t units < <(git ls-files '*.cpp' | grep -v -e '^fuzz/' -e '^driver/platform_windows.cpp$' \
    -e '^csv/files_windows.cpp$' -e '^tests/csv_windows_test.cpp$' -e '^driver/file_open_wasi.cpp$' \
    -e '^web/')
# The compile commands are GCC's: clang-tidy's Clang 14 takes -ftrivial-auto-var-init=zero
# only behind a flag of its own, and zeroing changes nothing it checks.
printf '%s\n' "${units[@]}" |
    xargs -P "$(nproc)" -n 4 clang-tidy -p build --quiet \
        --extra-arg=-ftrivial-auto-var-init=uninitialized 2>&1 |
    sed '/warnings generated\.$/d'
echo "clang-tidy: ${#units[@]} files clean"
