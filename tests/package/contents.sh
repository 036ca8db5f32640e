#!/usr/bin/env bash
# The Debian package of a finished build, as scripts/package.sh writes it: its name, control
# fields and files, the launcher and the AppStream metadata through their validators, and lintian
# without an error.
# Usage: contents.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb=$(bash "$source_dir/scripts/package.sh" --from "$build" --out "$work/dist" | tail -n 1)
[ "$(basename "$deb")" = "qrvn-assistant_${version}_${arch}.deb" ] || fail "package named $deb"

# ---- control fields
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = qrvn-assistant ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version), not $version"
depends=$(field Depends)
# From dpkg-shlibdeps (the Qt libraries bring the X11 platform plugin), a font for Chinese and the
# toolkit's Chinese translation.
for needed in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libcurl4 libsqlite3-0 libzip4 \
    fonts-noto-cjk qt6-translations-l10n; do
    grep -Eq "(^|[ ,|])$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

# ---- files
root="$work/root"
dpkg-deb -x "$deb" "$root"
expected=$(
    {
        printf '%s\n' /usr/bin/qrvn-assistant /usr/bin/qrvn-expand \
            /usr/lib/qrvn-assistant/QRVNassistant /usr/lib/qrvn-assistant/Update \
            /usr/lib/qrvn-assistant/system-package \
            /usr/share/applications/qrvn-assistant.desktop \
            /usr/share/metainfo/qrvn-assistant.metainfo.xml \
            /usr/share/doc/qrvn-assistant/copyright /usr/share/doc/qrvn-assistant/changelog.gz
        for size in 48 128 256; do
            echo "/usr/share/icons/hicolor/${size}x${size}/apps/qrvn-assistant.png"
        done
        (cd "$source_dir/resources/skin" && ls -1 ./*.png | sed 's#^\./#/usr/lib/qrvn-assistant/skin/#')
    } | sort
)
actual=$(cd "$root" && find . ! -type d | sed 's#^\.##' | sort)
[ "$actual" = "$expected" ] || fail "files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$actual") || true)"
[ "$(readlink "$root/usr/bin/qrvn-assistant")" = ../lib/qrvn-assistant/QRVNassistant ] ||
    fail "/usr/bin/qrvn-assistant does not lead to the program"
for program in usr/lib/qrvn-assistant/QRVNassistant usr/lib/qrvn-assistant/Update \
    usr/bin/qrvn-expand; do
    [ -x "$root/$program" ] || fail "$program is not executable"
done
for size in 48 128 256; do
    file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/qrvn-assistant.png" |
        grep -q "PNG image data, $size x $size" || fail "the ${size}-pixel icon has another size"
done

# ---- launcher and metadata
desktop="$root/usr/share/applications/qrvn-assistant.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refused the launcher"
for key in 'Name\[zh_CN\]' 'Comment\[zh_CN\]' 'Icon=qrvn-assistant$' 'Categories=Office;'; do
    grep -Eq "^$key" "$desktop" || fail "the launcher lacks $key"
done
command=$(sed -n 's/^Exec=//p' "$desktop")
[ -e "$root/usr/bin/$command" ] || fail "the launcher's command $command is not in the package"
metainfo="$root/usr/share/metainfo/qrvn-assistant.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused the metadata"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata names another release"
grep -q '<summary xml:lang="zh-CN">' "$metainfo" || fail "the metadata has no Chinese summary"

# ---- lintian: warnings are shown, an error fails
lintian --fail-on error "$deb" || fail "lintian reports an error"
echo "package contents: ok ($(basename "$deb"), $(stat -c %s "$deb") bytes)"
