#!/usr/bin/env bash
# CI step: checks what a built build folder installs and packages.
#   scripts/check-package.sh [BUILD_DIR]     (default: build)
# Installs into a temporary prefix and checks the layout and the files a desktop reads there: the
# desktop entry, the AppStream metainfo (and the screenshot the build drew for it), the MIME type
# and its icon, the icons' sizes, the manual pages and the bash completion. Then builds the
# Debian package into BUILD_DIR/package, checks its fields and file list, runs lintian on it, and
# runs the programs unpacked from it. The tools come from scripts/setup.sh's list:
# desktop-file-utils, appstream, shared-mime-info, mandoc, man-db, lintian, bash-completion and
# dpkg-dev.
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

app_id=org.varnello.Varnello
mime_type=application/x-varnello-landscape
# Desktops find a MIME type's icon under the type's name with its slash a dash.
mime_icon=${mime_type/\//-}
# The icons in the hicolor theme, by the theme's folder for what each stands for.
icons=(apps/varnello "mimetypes/$mime_icon")
expected=(
  bin/varnello
  bin/varnello-cli
  share/applications/$app_id.desktop
  share/metainfo/$app_id.metainfo.xml
  share/mime/packages/$app_id.xml
  share/man/man1/varnello.1.gz
  share/man/man1/varnello-cli.1.gz
  share/bash-completion/completions/varnello-cli
  share/zsh/vendor-completions/_varnello-cli
  share/icons/hicolor/scalable/apps/varnello.svg
  "share/icons/hicolor/scalable/mimetypes/$mime_icon.svg"
  share/doc/varnello/copyright
  share/doc/varnello/changelog.gz
)

# lintian tags that stay, each with the reason. Any other tag, at any level, fails the check.
# - hardening-no-fortify-functions: the programs are built with _FORTIFY_SOURCE=2, but every call
#   that it could check either has a size the compiler proves or copies into memory whose size
#   it cannot know, so no checked variant is linked. lintian's own text allows for this case.
allowed_tags=(hardening-no-fortify-functions)

# Checks a tree (an install prefix, or a package's file list turned into files) for every
# expected file and for at least one PNG size of each icon.
check_layout() {
    local root=$1 what=$2 file icon
    for file in "${expected[@]}"; do
        [ -f "$root/$file" ] || fail "$what has no $file"
    done
    for icon in "${icons[@]}"; do
        compgen -G "$root/share/icons/hicolor/*x*/$icon.png" >/dev/null ||
            fail "$what has no PNG icon share/icons/hicolor/<size>/$icon.png"
    done
}

# Lints a manual page with mandoc and renders it with man; any warning of either fails.
check_manual() {
    local page=$1 warnings
    warnings=$(mandoc -T lint -W warning "$page" 2>&1) || fail "mandoc reports on $page: $warnings"
    [ -z "$warnings" ] || fail "mandoc reports on $page: $warnings"
    warnings=$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || fail "man cannot render $page"
    [ -z "$warnings" ] || fail "man reports on $page: $warnings"
}

# The width and height of a PNG picture, from its header.
png_size() {
    [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || return 1
    echo "$(od -An -tu4 --endian=big -j 16 -N 4 "$1" | tr -d ' ')x$(od -An -tu4 --endian=big -j 20 -N 4 "$1" | tr -d ' ')"
}

echo "== cmake --install into a temporary prefix"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
check_layout "$prefix" "the install prefix"
[ -x "$prefix/bin/varnello-cli" ] || fail "bin/varnello-cli is not executable"
# Each PNG icon is drawn at the size its folder names, or the theme would show it scaled.
for icon in "${icons[@]}"; do
    for picture in "$prefix"/share/icons/hicolor/*x*/"$icon.png"; do
        folder=${picture#"$prefix/share/icons/hicolor/"}
        drawn=$(png_size "$picture") || fail "$picture is no PNG picture"
        [ "$drawn" = "${folder%%/*}" ] || fail "$folder is $drawn"
    done
done

desktop=$prefix/share/applications/$app_id.desktop
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
grep -qx "MimeType=$mime_type;" "$desktop" || fail "the desktop entry does not name $mime_type"
grep -qx "Exec=varnello %f" "$desktop" || fail "the desktop entry does not pass the file to varnello"

metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "the metainfo is not valid"
screenshot=$build/data/screenshots/$(sed -n 's|.*<image type="source".*/\([^/<]*\)</image>.*|\1|p' "$metainfo")
stated=$(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*|\1x\2|p' "$metainfo")
drawn=$(png_size "$screenshot") || fail "the build drew no screenshot $screenshot"
[ "$drawn" = "$stated" ] || fail "the screenshot $screenshot is $drawn, the metainfo says $stated"

# A MIME database of the one package file must map the extension to the type.
mkdir -p "$work/mime/packages"
cp "$prefix/share/mime/packages/$app_id.xml" "$work/mime/packages/"
XDG_DATA_DIRS=$work update-mime-database "$work/mime"
grep -qx "50:$mime_type:\*\.vn" "$work/mime/globs2" || fail "the MIME package does not map *.vn to $mime_type"
# A system-wide database ignores an <icon>, so the type's icon is the one its name makes.
if grep -q "^$mime_type:" "$work/mime/icons"; then
    fail "the MIME package gives $mime_type an <icon>, which desktops ignore; the theme's icon is $mime_icon"
fi

check_manual "$prefix/share/man/man1/varnello.1.gz"
check_manual "$prefix/share/man/man1/varnello-cli.1.gz"

# bash-completion finds a command's completion by the command's name under the data folders; the
# file it loads from the prefix must register the completion function and define it.
loaded=$(BASH_COMPLETION_USER_DIR=$work/none XDG_DATA_DIRS=$prefix/share bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion && __load_completion varnello-cli || exit 1
    complete -p varnello-cli
    shopt -s extdebug && set -- $(declare -F _varnello_cli) && echo "$3"') ||
    fail "bash-completion finds no completion for varnello-cli in the install prefix"
[ "$loaded" = "complete -F _varnello_cli varnello-cli"$'\n'"$prefix/share/bash-completion/completions/varnello-cli" ] ||
    fail "bash-completion loads for varnello-cli: $loaded"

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
for recommended in fonts-liberation qt6-wayland; do
    dpkg-deb -f "$deb" Recommends | tr -d ' ' | tr ',' '\n' | grep -qx "$recommended" ||
        fail "the package does not recommend $recommended"
done
apt-get install --simulate --quiet "$deb" >/dev/null || fail "apt cannot resolve the dependencies of $deb"

listed=$work/listed
dpkg-deb -c "$deb" | awk '{ print $NF }' | sed -n 's|^\./usr/||p' | while read -r file; do
    mkdir -p "$listed/$(dirname "$file")"
    [[ $file == */ ]] || touch "$listed/$file"
done
check_layout "$listed" "the package's file list (under /usr)"

echo "== lintian --display-info --pedantic"
# lintian warns on stderr that it runs as root, which CI does.
lintian --display-info --pedantic --fail-on none "$deb" 2>/dev/null | tee "$work/lintian"
for tag in $(awk '/^[A-Z]: / { print $3 }' "$work/lintian" | sort -u); do
    [[ " ${allowed_tags[*]} " == *" $tag "* ]] || fail "lintian reports $tag (above)"
done

echo "== programs unpacked from the package"
root=$work/root
dpkg-deb -x "$deb" "$root"
for program in "$root"/usr/bin/*; do
    if ldd "$program" | grep -q 'not found'; then
        fail "$(basename "$program") from the package misses libraries: $(ldd "$program" | grep 'not found')"
    fi
done
cli=$root/usr/bin/varnello-cli
version=$("$cli" --version | head -n 1) || fail "varnello-cli --version failed"
[ "$version" = "varnello-cli $(dpkg-deb -f "$deb" Version)" ] ||
    fail "varnello-cli --version says '$version', the package is $(dpkg-deb -f "$deb" Version)"
echo "$version"
(cd "$work" && "$cli" --plys 3 --seed 1 -o x.png) || fail "varnello-cli --plys 3 --seed 1 -o x.png failed"
png_size "$work/x.png" >/dev/null || fail "varnello-cli -o x.png wrote no PNG picture"
echo "varnello-cli --plys 3 --seed 1 -o x.png: a PNG picture"
echo "check-package: all checks passed"
