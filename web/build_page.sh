#!/bin/sh
# Builds the browser page as one self-contained file: the style, the program's WebAssembly
# module (base64), its workers' script as text, and the page's ES modules inlined into one
# module script. The page's Content-Security-Policy names the script and the style by their
# SHA-256, so that nothing else runs or styles it; it lets workers start only from the
# page's own blobs (the workers' script), shows pictures only from the page's own blobs
# (the files chosen), and allows no connection at all.
#   build_page.sh PICPROBE.wasm OUT.html BODY.html STYLE.css WORKER.js... -- PAGE.js...
set -eu
wasm=$1
out=$2
body=$3
style=$4
shift 4
worker_modules=
while [ "$1" != -- ]; do
    worker_modules="$worker_modules $1"
    shift
done
shift

# Modules in the order given, each one's imports dropped (they name the modules inlined
# before it) and its exports made plain declarations.
inline() { sed -e '/^import .* from /d' -e 's/^export //' "$@"; }
# shellcheck disable=SC2086 # the workers' modules: one word each
worker=$(inline $worker_modules)
script=$(inline "$@")
style_text=$(cat "$style")
# Either would end its script element early: HTML ends one at "</script" in any case.
if printf '%s\n%s\n' "$worker" "$script" | grep -qi '</script'; then
    echo "build_page.sh: a module holds </script" >&2
    exit 1
fi

# A CSP source hash: the base64 of the SHA-256 of the exact text.
hash() { printf '%s' "$1" | sha256sum | cut -c1-64 | tr a-f A-F | basenc --base16 -d | base64 -w0; }

{
    printf '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
    printf '<meta http-equiv="Content-Security-Policy" content="default-src '"'none'"'; '
    printf "script-src 'sha256-%s' 'wasm-unsafe-eval'; worker-src blob:; img-src blob:; style-src 'sha256-%s'; " \
        "$(hash "$script")" "$(hash "$style_text")"
    printf "base-uri 'none'; form-action 'none'\">\n"
    printf '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
    printf '<title>picprobe: picture data of the SONY DSC-D700</title>\n'
    printf '<style>%s</style>\n</head>\n<body>\n' "$style_text"
    cat "$body"
    printf '<script type="application/octet-stream" id="picprobe-module">'
    base64 -w0 "$wasm"
    printf '</script>\n<script type="text/plain" id="picprobe-worker">%s</script>\n' "$worker"
    printf '<script type="module">%s</script>\n</body>\n</html>\n' "$script"
} > "$out.tmp"
mv "$out.tmp" "$out"
