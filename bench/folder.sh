#!/usr/bin/env bash
# A whole folder in one run: picprobe-csv beside the Exif tools that read a folder in one
# process (jhead, exiv2, exiftool -csv) and beside picprobe in a shell loop, over the
# same 1,000 and 10,000 copies of the sample; then picprobe-csv alone over 100,000 (hard
# links to one file). Prints each command's time (the best of a few runs for the quick
# ones, one run for the slow) and peak memory, and picprobe-csv's system calls a
# picture, and the time per 1,000 pictures at each size. A benchmark, not a test: it
# judges nothing.
#   bench/folder.sh BUILD_FOLDER
set -euo pipefail
build=$1
work=$build/bench/folders
sample=examples/sample.jpg

# make_folder COUNT HOW: COUNT pictures named as the camera names them, copies of the
# sample or hard links to a few copies (a file takes at most 65,000 links on ext4).
make_folder() {
    local folder=$work/$1
    if [ ! -d "$folder" ] || [ "$(find "$folder" -type f | wc -l)" != "$1" ]; then
        rm -rf "$folder"
        mkdir -p "$folder"
        python3 - "$sample" "$folder" "$1" "$2" << 'MAKE'
import os, shutil, sys
sample, folder, count, how = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
for i in range(count):
    name = os.path.join(folder, f'DSC{i:06}.JPG')
    if how == 'copies' or i % 50000 == 0:
        shutil.copyfile(sample, name)
        first = name
    else:
        os.link(first, name)
MAKE
    fi
    echo "$folder"
}

# measure RUNS COMMAND...: prints "seconds peak-KB" of the fastest of RUNS runs: the wall
# time to its end, and the most memory it or a process it started held, as GNU time
# reads it (a process forked from Python would count Python's memory as its own).
measure() {
    python3 - "$work/memory" "$@" << 'MEASURE'
import os, shutil, subprocess, sys, time
memory, runs, command = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
timer = ['/usr/bin/time', '-f', '%M', '-o', memory] if shutil.which('/usr/bin/time') else []
best = None
for _ in range(runs):
    started = time.perf_counter()
    subprocess.run(timer + command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    took = time.perf_counter() - started
    if best is None or took < best[0]:
        best = (took, open(memory).read().split()[-1] if timer else '-')
print(f'{best[0]:.3f} {best[1]}')
MEASURE
}

mkdir -p "$work"
printf '%-26s %8s %9s %12s %14s\n' command pictures seconds "per 1,000" "peak memory"
row() {
    printf '%-26s %8s %9s %12s %11s KB\n' "$1" "$2" "$3" \
        "$(awk -v s="$3" -v n="$2" 'BEGIN { if (s + 0 == s) printf "%.4f", s * 1000 / n; else print "-" }')" "$4"
}
for count in 1000 10000; do
    folder=$(make_folder "$count" copies)
    # shellcheck disable=SC2016 # the loop's variable is the inner shell's
    loop='for f in "$1"/*; do "$0" "$f"; done'
    for peer in "picprobe-csv:5:$build/picprobe-csv $folder" \
        "jhead:5:jhead $folder/*" \
        "exiv2:3:exiv2 $folder/*" \
        "exiftool -csv:1:exiftool -csv -r $folder" \
        "picprobe in a shell loop:1:LOOP"; do
        IFS=: read -r name runs command <<< "$peer"
        tool=${command%% *}
        if [ "$command" != LOOP ] && ! command -v "$tool" > /dev/null; then
            row "$name" "$count" "not installed" -
            continue
        fi
        if [ "$command" = LOOP ]; then
            read -r seconds memory < <(measure "$runs" sh -c "$loop" "$build/picprobe" "$folder")
        else
            # shellcheck disable=SC2086 # the command's words, the folder's pictures
            read -r seconds memory < <(measure "$runs" $command)
        fi
        row "$name" "$count" "$seconds" "$memory"
    done
done
folder=$(make_folder 100000 links)
read -r seconds memory < <(measure 3 "$build/picprobe-csv" "$folder")
row picprobe-csv 100000 "$seconds" "$memory"

if command -v strace > /dev/null; then
    folder=$work/10000
    strace -f -c -o "$work/calls" "$build/picprobe-csv" "$folder" > /dev/null
    awk '$NF == "total" { printf "picprobe-csv: %d system calls for 10,000 pictures, %.2f a picture\n", $4, $4 / 10000 }' \
        "$work/calls"
fi
