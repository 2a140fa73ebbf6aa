#!/usr/bin/env bash
# CI step: checks what a built build folder installs and packages.
#   scripts/check-package.sh [BUILD_DIR]     (default: build)
# Installs into a temporary prefix and checks the layout, the desktop entry and the manual pages,
# then builds the Debian package into BUILD_DIR/package, checks its fields and file list, and runs
# the programs unpacked from it. Needs desktop-file-utils, man-db and dpkg-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || { echo "check-package: $build is not a configured build folder" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "check-package: $*" >&2
    exit 1
}

# What the tree promises to install; the window program and the icon count once their sources
# are in the tree.
expected=(
  bin/varnello-cli
  share/applications/varnello.desktop
  share/man/man1/varnello.1.gz
  share/man/man1/varnello-cli.1.gz
)
[ -f program/CMakeLists.txt ] && expected+=(bin/varnello)
icon=false
if [ -f data/icons/varnello.svg ]; then
    icon=true
    expected+=(share/icons/hicolor/scalable/apps/varnello.svg)
fi

# Checks a tree (an install prefix, or a package's file list turned into files) for every
# expected file and for at least one PNG size of the icon.
check_layout() {
    local root=$1 what=$2 file
    for file in "${expected[@]}"; do
        [ -f "$root/$file" ] || fail "$what has no $file"
    done
    if $icon; then
        compgen -G "$root/share/icons/hicolor/*x*/apps/varnello.png" >/dev/null ||
            fail "$what has no PNG icon under share/icons/hicolor/<size>/apps"
    fi
}

# Renders a manual page and fails on any warning from man or groff.
check_manual() {
    local page=$1 warnings
    warnings=$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || fail "man cannot render $page"
    [ -z "$warnings" ] || fail "man reports on $page: $warnings"
}

echo "== cmake --install into a temporary prefix"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
check_layout "$prefix" "the install prefix"
[ -x "$prefix/bin/varnello-cli" ] || fail "bin/varnello-cli is not executable"
desktop-file-validate "$prefix/share/applications/varnello.desktop" || fail "the desktop entry is not valid"
check_manual "$prefix/share/man/man1/varnello.1.gz"
check_manual "$prefix/share/man/man1/varnello-cli.1.gz"

echo "== cpack -G DEB"
package_dir=$(cd "$build" && pwd)/package
rm -f "$package_dir"/varnello_*.deb
(cd "$build" && cpack -G DEB -B "$package_dir" >/dev/null)
debs=("$package_dir"/varnello_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no varnello_*.deb in $package_dir"
deb=${debs[0]}
echo "$deb"

[ "$(dpkg-deb -f "$deb" Package)" = varnello ] || fail "the package is not named varnello"
[ "$(dpkg-deb -f "$deb" Section)" = graphics ] || fail "the package is not in section graphics"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "the package names no runtime dependencies"
apt-get install --simulate --quiet "$deb" >/dev/null || fail "apt cannot resolve the dependencies of $deb"

listed=$work/listed
dpkg-deb -c "$deb" | awk '{ print $NF }' | sed -n 's|^\./usr/||p' | while read -r file; do
    mkdir -p "$listed/$(dirname "$file")"
    [[ $file == */ ]] || touch "$listed/$file"
done
check_layout "$listed" "the package's file list (under /usr)"

echo "== programs unpacked from the package"
root=$work/root
dpkg-deb -x "$deb" "$root"
for program in "$root"/usr/bin/*; do
    if ldd "$program" | grep -q 'not found'; then
        fail "$(basename "$program") from the package misses libraries: $(ldd "$program" | grep 'not found')"
    fi
done
cli=$root/usr/bin/varnello-cli
version=$("$cli" --version) || fail "varnello-cli --version failed"
[ "$version" = "varnello-cli $(dpkg-deb -f "$deb" Version)" ] ||
    fail "varnello-cli --version says '$version', the package is $(dpkg-deb -f "$deb" Version)"
echo "$version"
if "$cli" --help | grep -q -- '--output'; then
    (cd "$work" && "$cli" --plys 3 --seed 1 -o x.png) || fail "varnello-cli --plys 3 --seed 1 -o x.png failed"
    [ "$(head -c 8 "$work/x.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
        fail "varnello-cli -o x.png wrote no PNG picture"
    echo "varnello-cli --plys 3 --seed 1 -o x.png: a PNG picture"
else
    echo "varnello-cli has no --output option yet: the drawing run is skipped"
fi
echo "check-package: all checks passed"
