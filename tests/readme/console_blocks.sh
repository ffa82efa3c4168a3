#!/bin/sh
# The README's examples are what the programs print: each line "$ picprobe ..." in a
# console block, or "$ picprobe-csv ...", is run from the project's folder with the built program, both streams
# together as a terminal shows them, and must print the lines that follow it in the block.
#   console_blocks.sh BUILT_PROGRAMS_FOLDER PROJECT_FOLDER
set -eu
bin=$1
cd "$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Splits the blocks into numbered commands and what each must print.
awk -v work="$work" '
    /^```console$/ { inside = 1; next }
    /^```/ { inside = 0; next }
    inside && /^\$ / { n++; print substr($0, 3) > (work "/" n ".command"); printf "" > (work "/" n ".expected"); next }
    inside && n { print > (work "/" n ".expected") }
' README.md

checked=0
failed=0
for command in "$work"/*.command; do
    [ -e "$command" ] || break
    line=$(cat "$command")
    case $line in
        picprobe\ * | picprobe-csv\ *) ;;
        *) continue ;;
    esac
    checked=$((checked + 1))
    # The program named first comes from the build; the rest of the line is the shell's.
    program=${line%% *}
    # A terminal shows CR LF (the CSV's line end) as a line end.
    (eval "\"\$bin/$program\" ${line#* }") 2>&1 | sed 's/\r$//' > "$work/printed" || true
    if ! cmp -s "${command%.command}.expected" "$work/printed"; then
        echo "README: \$ $line prints otherwise:"
        diff "${command%.command}.expected" "$work/printed" || true
        failed=$((failed + 1))
    fi
done
echo "$checked examples checked, $failed differ"
[ "$checked" -gt 0 ] && [ "$failed" -eq 0 ]
