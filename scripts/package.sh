#!/usr/bin/env bash
# Makes and checks the packages of the last commit: the browser page picprobe-VERSION.html,
# the .deb of the Linux build and the .zip of the Windows build, both with the page. The
# .deb must be lintian-clean, install and run; the .zip must hold picprobe.exe,
# picprobe-csv.exe and picprobe.html with README.txt and LICENSE.txt in CR LF. Everything is made twice, from
# two clones in two folders, and must come out byte for byte the same.
#   scripts/package.sh          (packages in build-package/one/packages)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$PWD/build-package

fail() {
    echo "package.sh: $*" >&2
    exit 1
}
need() {
    command -v "$1" > /dev/null || fail "$1 is missing; $2"
}
need git "the packages are made from clones of the last commit"
need mandoc "sudo apt-get install mandoc"
need groff "sudo apt-get install groff-base"
need dpkg-deb "sudo apt-get install dpkg-dev"
need lintian "sudo apt-get install lintian"
need i686-w64-mingw32-g++-posix "the .zip needs the Windows cross compiler: \
sudo apt-get install g++-mingw-w64-i686"
[ -f /usr/lib/wasm32-wasi/libc.a ] || fail "the browser page needs clang's WASI libraries: \
sudo apt-get install clang lld wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 \
libclang-rt-14-dev-wasm32"
need wasm-opt "the browser page's module is made smaller by it: sudo apt-get install binaryen"
version=$(sed -n 's/^project(picprobe VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

echo "== man pages"
for page in picprobe.1 picprobe-csv.1; do
    mandoc -Tlint "$page"
    warnings=$(groff -ww -man -z "$page" 2>&1) # groff warns but still exits 0
    [ -z "$warnings" ] || fail "$warnings"
    echo "$page: lints clean"
done

# Builds the browser page, then only the program for Linux and for Windows, and packages
# each with the page.
make_packages() {
    local source=$1 build=$2
    cmake -S "$source" -B "$build/web" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/wasi.cmake" \
        -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF > /dev/null
    cmake --build "$build/web" --parallel "$(nproc)" > /dev/null
    mkdir -p "$build/packages"
    cp "$build/web/picprobe.html" "$build/packages/picprobe-$version.html"
    local page=-DPICPROBE_PAGE=$build/web/picprobe.html
    cmake -S "$source" -B "$build/linux" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$page" > /dev/null
    cmake --build "$build/linux" --target picprobe picprobe-csv --parallel "$(nproc)" > /dev/null
    (cd "$build/linux" && cpack -B "$build/packages" > /dev/null 2>&1) ||
        fail "cpack could not make the .deb in $build/linux"
    cmake -S "$source" -B "$build/windows" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$page" > /dev/null
    cmake --build "$build/windows" --target picprobe picprobe-csv --parallel "$(nproc)" > /dev/null
    (cd "$build/windows" && cpack -B "$build/packages" > /dev/null 2>&1) ||
        fail "cpack could not make the .zip in $build/windows"
}

echo "== two clean builds of $(git rev-parse --short HEAD) in two folders"
rm -rf "$out"
git clone -q . "$out/one/src"
git clone -q . "$out/two/a-longer-source-folder"
make_packages "$out/one/src" "$out/one"
make_packages "$out/two/a-longer-source-folder" "$out/two"
for file in linux/picprobe linux/picprobe-csv windows/picprobe.exe windows/picprobe-csv.exe \
    packages/picprobe_${version}_amd64.deb \
    packages/picprobe-${version}-win32.zip packages/picprobe-$version.html; do
    cmp "$out/one/$file" "$out/two/$file" || fail "$file differs between the two builds"
    echo "same bytes: $file"
done
packages=$out/one/packages
deb=$packages/picprobe_${version}_amd64.deb
zip=$packages/picprobe-${version}-win32.zip
page=$packages/picprobe-$version.html

echo "== the .deb"
lintian --fail-on error,warning "$deb" || fail "lintian finds fault with $deb"
deb_listing=$(dpkg-deb -c "$deb")
for file in usr/bin/picprobe usr/bin/picprobe-csv usr/share/man/man1/picprobe.1.gz \
    usr/share/man/man1/picprobe-csv.1.gz usr/share/doc/picprobe/changelog.gz \
    usr/share/doc/picprobe/copyright usr/share/picprobe/picprobe.html; do
    grep -q "\./$file\$" <<< "$deb_listing" || fail "$deb lacks $file"
done
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
dpkg-deb -x "$deb" "$prefix"
"$prefix/usr/bin/picprobe" examples/sample.jpg > /dev/null || fail "the packaged picprobe does not run"
"$prefix/usr/bin/picprobe-csv" examples/sample.jpg > /dev/null || fail "the packaged picprobe-csv does not run"
cmp "$prefix/usr/share/picprobe/picprobe.html" "$page" || fail "$deb holds another page than $page"
echo "$deb: lintian-clean; unpacked and both programs ran; holds the page"

echo "== the .zip"
mkdir "$prefix/zip"
(cd "$prefix/zip" && cmake -E tar xf "$zip")
for file in picprobe.exe picprobe-csv.exe picprobe.html README.txt LICENSE.txt; do
    [ -f "$prefix/zip/$file" ] || fail "$zip lacks $file"
done
cmp "$prefix/zip/picprobe.html" "$page" || fail "$zip holds another page than $page"
for file in README.txt LICENSE.txt; do
    # Every line ends in CR LF, so Notepad shows the lines apart.
    ! grep -q $'[^\r]$\|^$' "$prefix/zip/$file" || fail "$file in $zip has a line without CR LF"
done
echo "$zip: picprobe.exe, picprobe-csv.exe, picprobe.html, README.txt and LICENSE.txt in CR LF"
