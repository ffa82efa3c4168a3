#!/bin/sh
# The page build refuses a module that holds "</script", in any case, whether it is one of
# the page's modules or one of the workers': inlined, it would end its script element
# early and break the page. Such a build fails and leaves no page behind.
#   build_page_test.sh web/build_page.sh
set -u
build=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '\000asm' > picprobe.wasm
printf '<main></main>\n' > body.html
printf 'main { margin: 0; }\n' > style.css
printf 'export const clean = 1;\n' > clean.js
printf "export const closing = '</script>';\n" > lower.js
printf "export const closing = '</SCRIPT >';\n" > upper.js

failed=0
# build_as NAME WORKER_MODULE PAGE_MODULE: builds page NAME.html
build_as() { sh "$build" picprobe.wasm "$1.html" body.html style.css "$2" -- "$3" 2> "$1.err"; }

if ! build_as clean clean.js clean.js || ! grep -q "const clean = 1" clean.html; then
    echo "clean modules should build a page:"; cat clean.err; failed=1
fi
for case in "worker lower.js clean.js" "page clean.js lower.js" "worker_upper upper.js clean.js" \
            "page_upper clean.js upper.js"; do
    # shellcheck disable=SC2086 # the case's three words
    set -- $case
    if build_as "$@"; then
        echo "$1: a module holding </script was built into a page"; failed=1
    elif [ -e "$1.html" ] || [ -e "$1.html.tmp" ]; then
        echo "$1: the build failed but left a page behind"; failed=1
    elif ! grep -q '</script' "$1.err"; then
        echo "$1: the build failed without saying why:"; cat "$1.err"; failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "every module holding </script was refused"
exit "$failed"
