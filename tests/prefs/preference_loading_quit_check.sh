#!/bin/sh
# Starts the program in a fresh home with one stored preference, lets it
# quit, and reads its preferences domain with python's plistlib: the file
# must be a dictionary that still holds the stored value and the keys the
# program wrote at quit.
#
# Usage: preference_loading_quit_check.sh <program> [arguments...]
#   e.g. preference_loading_quit_check.sh build/bin/ludra --quit-after-launch
set -eu
home=$(mktemp -d "${TMPDIR:-/tmp}/ludra-quit-XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config/ludra" "$home/.local/share" "$home/.local/state" "$home/.cache" "$home/run"
chmod 700 "$home/run" "$home/.config/ludra"
domain="$home/.config/ludra/com.ludralabs.Ludra.plist"
python3 -c 'import plistlib, sys; plistlib.dump({"CacheTimeout": 77}, open(sys.argv[1], "wb"))' "$domain"

HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
XDG_STATE_HOME=$home/.local/state XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/run \
QT_QPA_PLATFORM=offscreen LUDRA_TESTING=1 "$@"

python3 - "$domain" <<'CHECK'
import plistlib, sys
with open(sys.argv[1], "rb") as stream:
    domain = plistlib.load(stream)
assert isinstance(domain, dict), "the domain is not a dictionary"
assert domain.get("CacheTimeout") == 77, "the stored CacheTimeout was lost: %r" % domain.get("CacheTimeout")
assert len(domain) > 1, "nothing was written at quit: %r" % sorted(domain)
print("preferences domain read by plistlib:", len(domain), "keys")
CHECK
