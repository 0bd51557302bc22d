#!/bin/sh
# Stages an install of the build folder with DESTDIR and checks what a
# desktop needs of it: the icon in the hicolor theme at every size, a desktop
# entry that desktop-file-validate accepts, and no desktop-database cache of
# our own (it would stand for every entry of the target folder).
#
# Usage: install_check.sh <build folder>
set -eu
stage=$(mktemp -d "${TMPDIR:-/tmp}/ludra-install-XXXXXX")
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$1" --prefix /usr >/dev/null

status=0
for icon in scalable/apps/ludra.svg 48x48/apps/ludra.png 256x256/apps/ludra.png; do
  if [ ! -s "$stage/usr/share/icons/hicolor/$icon" ]; then
    echo "missing icon: $icon"; status=1
  fi
done
for size in 48 256; do
  if ! file "$stage/usr/share/icons/hicolor/${size}x${size}/apps/ludra.png" | grep -q "$size x $size"; then
    echo "the ${size}-pixel icon has another size"; status=1
  fi
done
desktop-file-validate "$stage/usr/share/applications/ludra.desktop" || status=1
grep -q '^Icon=ludra$' "$stage/usr/share/applications/ludra.desktop" || { echo "the entry names another icon"; status=1; }
for type in x-scheme-handler/ftp x-scheme-handler/sftp application/x-ludra-mirror application/x-ludra-shortcuts; do
  grep -q "^MimeType=.*$type;" "$stage/usr/share/applications/ludra.desktop" || { echo "the entry lacks $type"; status=1; }
done
for glob in '*.ludraMirror' '*.ludraShortcuts'; do
  grep -qF "pattern=\"$glob\"" "$stage/usr/share/mime/packages/ludra-documents.xml" || { echo "no type for $glob"; status=1; }
done
if [ -e "$stage/usr/share/applications/mimeinfo.cache" ]; then
  echo "a staged install must not ship mimeinfo.cache"; status=1
fi
exit $status
