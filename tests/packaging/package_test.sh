#!/usr/bin/env bash
# The Debian package of a build folder: built with CPack, unpacked into a
# temporary root, its desktop entry and MIME file checked by the desktop's
# own tools, lintian without errors, the unpacked vorpel-cli run, and an
# install, upgrade and removal through dpkg in a root of its own.
#   package_test.sh BUILD_DIR VERSION
# Exits 77 (skipped) when a tool it needs is not installed.
set -euo pipefail
build=${1:?usage: package_test.sh BUILD_DIR VERSION}
version=${2:?usage: package_test.sh BUILD_DIR VERSION}

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps lintian desktop-file-validate update-mime-database; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

package() {  # package VERSION DIR
  (cd "$build" && cpack -G DEB -B "$2" -D CPACK_PACKAGE_VERSION="$1" \
     -D CPACK_PACKAGE_FILE_NAME="vorpel_$1" >"$2.log" 2>&1) || { cat "$2.log"; fail "cpack"; }
  ls "$2"/vorpel_"$1"*.deb
}
deb=$(package "$version" "$work/out")
echo "package: $(basename "$deb") ($(stat -c %s "$deb") bytes)"
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/files"

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/vorpel usr/bin/vorpel-cli usr/share/applications/vorpel.desktop \
            usr/share/mime/packages/vorpel.xml usr/share/thumbnailers/vorpel.thumbnailer \
            usr/share/icons/hicolor/48x48/apps/vorpel.png usr/share/icons/hicolor/256x256/apps/vorpel.png \
            usr/share/man/man1/vorpel.1.gz usr/share/man/man1/vorpel-cli.1.gz \
            usr/share/vorpel/examples/morph.qdo usr/share/doc/vorpel/copyright; do
  [[ -e "$root/$file" ]] || fail "the package lacks /$file"
done

desktop-file-validate "$root/usr/share/applications/vorpel.desktop" || fail "desktop-file-validate"
update-mime-database "$root/usr/share/mime" >"$work/mime.log" 2>&1 || {
  cat "$work/mime.log"; fail "update-mime-database"; }
for type in x-vorpel-object x-vorpel-library; do
  [[ -s "$root/usr/share/mime/application/$type.xml" ]] || fail "update-mime-database made no $type"
done
grep -q 'application/x-vorpel-object:\*\.qdo' "$root/usr/share/mime/globs" || fail "no *.qdo glob"
# A double-click finds the modeler: the desktop database maps both types to it.
if command -v update-desktop-database >/dev/null; then
  update-desktop-database "$root/usr/share/applications"
  for type in x-vorpel-object x-vorpel-library; do
    grep -q "^application/$type=vorpel.desktop" "$root/usr/share/applications/mimeinfo.cache" ||
      fail "application/$type does not open in the modeler"
  done
fi

# The thumbnailer's command, as a file manager runs it, gives a picture of
# the asked size (vorpel-cli draws without a display).
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/thumbnailers/vorpel.thumbnailer")
exec_line=${exec_line//%i/$root/usr/share/vorpel/examples/morph.qdo}
exec_line=${exec_line//%o/$work/thumbnail.png}
exec_line=${exec_line//%s/128}
read -ra thumbnailer <<<"$exec_line"
PATH="$root/usr/bin:$PATH" "${thumbnailer[@]}" || fail "the thumbnailer command failed: $exec_line"
# The IHDR chunk's width and height, after the 8-byte signature and chunk head.
size=$(od -An -tu1 -j16 -N8 "$work/thumbnail.png" | tr -s ' ')
[[ "$size" == " 0 0 0 128 0 0 0 128" ]] || fail "the thumbnail is not 128 x 128 (IHDR:$size)"

printed=$("$root/usr/bin/vorpel-cli" --version) || fail "the unpacked vorpel-cli does not run"
[[ "$printed" == "vorpel-cli $version" ]] || fail "vorpel-cli --version printed '$printed'"
# The modeler answers --version before it opens a window; Qt's own start-up
# allocations are no concern of this check.
printed=$(QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$root/usr/bin/vorpel" --version 2>/dev/null) ||
  fail "the unpacked vorpel does not run"
[[ "$printed" == "Vorpel $version" ]] || fail "vorpel --version printed '$printed'"

lintian --fail-on error --tag-display-limit 0 "$deb" > "$work/lintian" 2>&1 || {
  cat "$work/lintian"; fail "lintian reports errors"; }
echo "lintian: $(grep -c '^E:' "$work/lintian" || true) errors, $(grep -c '^W:' "$work/lintian" || true) warnings"
grep -v "running with root privileges" "$work/lintian" || true

# Install, upgrade to a later version and remove in a root of dpkg's own:
# the package's files come and go with it and nothing else is left.
system=$work/system
mkdir -p "$system/var/lib/dpkg/updates" "$system/var/lib/dpkg/info"
touch "$system/var/lib/dpkg/status"
in_root() { dpkg --root="$system" --force-depends --force-not-root --log=/dev/null "$@" >"$work/dpkg.log" 2>&1 || {
  cat "$work/dpkg.log"; fail "dpkg $*"; }; }
in_root -i "$deb"
[[ -x "$system/usr/bin/vorpel-cli" ]] || fail "install left no vorpel-cli"
later=$(package "$version.1" "$work/later")
in_root -i "$later"
[[ "$(dpkg-query --admindir="$system/var/lib/dpkg" -W -f='${Version}' vorpel)" == "$version.1" ]] ||
  fail "the upgrade did not take"
in_root --purge vorpel
left=$(find "$system" -type f -not -path "$system/var/lib/dpkg/*" | wc -l)
[[ "$left" -eq 0 ]] || { find "$system" -type f -not -path "$system/var/lib/dpkg/*"; fail "removal left files"; }
echo "install, upgrade to $version.1 and purge: clean"
