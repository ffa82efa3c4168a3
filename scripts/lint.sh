#!/usr/bin/env bash
# Fails on an unformatted file, a clang-tidy warning, a type error in the JavaScript or an
# ESLint finding. Needs the compile commands of the default build (cmake --preset default)
# and the checkers' npm packages (npm ci, at the project's root).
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

# The JavaScript: the page's modules typed strictly, the tests, the benchmark and the
# screenshot script less so; ESLint and Prettier over every .js and .mjs file.
npx --no-install tsc -p tsconfig.json
npx --no-install tsc -p tsconfig.tests.json
echo "tsc: the page's modules and the tests typed"
npx --no-install eslint --max-warnings 0 .
echo "eslint: clean"
npx --no-install prettier --check --log-level warn '**/*.{js,mjs}'
echo "prettier: every .js and .mjs file formatted"
