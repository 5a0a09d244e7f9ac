#!/usr/bin/env bash
# Builds the Debian package from a build folder: installs into a staging root with prefix /usr, adds the
# package's documentation and control file, and packs it with dpkg-deb.
#   scripts/deb.sh BUILD_DIR OUT_DIR [--no-lintian]
# Prints the path of the package; unless --no-lintian, then runs lintian on it and fails on its errors.
set -euo pipefail

build=$(realpath "$1")
out=$(realpath -m "$2")
check=${3:-}
source_dir=$(cd "$(dirname "$0")/.." && pwd)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
architecture=$(dpkg --print-architecture)
[[ -n "$version" ]] || { echo "deb.sh: no project version in $build/CMakeCache.txt" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"

DESTDIR="$root" cmake --install "$build" --prefix /usr --strip > /dev/null

# Debian keeps manual pages and change logs compressed, without time stamps.
gzip -9n "$root"/usr/share/man/man1/*.1
docs="$root/usr/share/doc/tovan"
mkdir -p "$docs"
install -m 644 "$source_dir/packaging/copyright" "$docs/copyright"
stamp=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || date +%s)}
cat > "$docs/changelog" <<CHANGES
tovan ($version) unstable; urgency=medium

  * Package built from the sources.

 -- Tovan developers <developers@tovan.invalid>  $(date -R -u -d "@$stamp")
CHANGES
gzip -9n "$docs/changelog"

# The shared libraries the program links (Qt, and the script engines' language runtimes when they are built in)
# name the runtime packages; the platform plugins are loaded at run time, so they are named here.
mkdir -p "$work/shlibs/debian"
printf 'Source: tovan\n\nPackage: tovan\nArchitecture: any\n' > "$work/shlibs/debian/control"
libraries=$(cd "$work/shlibs" && dpkg-shlibdeps -O -e"$root/usr/bin/tovan" 2> /dev/null | sed -n 's/^shlibs:Depends=//p')
[[ -n "$libraries" ]] || { echo "deb.sh: dpkg-shlibdeps found no libraries for $root/usr/bin/tovan" >&2; exit 1; }

mkdir -p "$root/DEBIAN"
cat > "$root/DEBIAN/control" <<CONTROL
Package: tovan
Version: $version
Architecture: $architecture
Maintainer: Tovan developers <developers@tovan.invalid>
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $libraries, qt6-qpa-plugins
Recommends: openjdk-17-jdk-headless | default-jdk-headless
Section: devel
Priority: optional
Description: programmer's editor and Java IDE driven by scripts
 Tovan opens Java, HTML, JavaScript and text files in editor windows with
 syntax colouring, folding, smart indentation, bookmarks and regular
 expression search, compiles, runs and debugs Java programs with the JDK,
 and leaves most of its behaviour to event and tool scripts that users
 can change: a user's own copy of a shipped script takes its place.
CONTROL

mkdir -p "$out"
package="$out/tovan_${version}_${architecture}.deb"
dpkg-deb --root-owner-group --build "$root" "$package" > /dev/null
echo "$package"

if [[ "$check" != "--no-lintian" ]]; then
  lintian --fail-on error "$package"
fi
