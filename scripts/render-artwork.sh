#!/usr/bin/env bash
# Renders the artwork in ui/assets/src/ into the PNGs the app ships. A one-off: the PNGs are
# committed, so run this only after changing an SVG.
set -euo pipefail

root_dir="$(cd "$(dirname "$0")/.." && pwd)"
src="$root_dir/ui/assets/src"
out="$root_dir/ui/assets"

if ! command -v rsvg-convert >/dev/null 2>&1 || ! command -v python3 >/dev/null 2>&1; then
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    librsvg2-bin python3-minimal >/dev/null
fi

rsvg-convert --width 1024 --height 1024 --format png "$src/icon.svg" --output "$out/icon.png"
rsvg-convert --width 512 --height 512 --format png "$src/google.svg" --output "$out/google.png"

# The result pages carry the icon as base64; a length that is a multiple of three keeps its text
# free of "=" padding. A comment chunk before IEND pads the file without touching the pixels.
python3 - "$out/icon.png" <<'PY'
import struct
import sys
import zlib

path = sys.argv[1]
data = open(path, "rb").read()
iend = data.rindex(b"IEND") - 4
text = b"Comment\0Veltra"
while (len(data) + 12 + len(text)) % 3:
    text += b"."
chunk = struct.pack(">I", len(text)) + b"tEXt" + text
chunk += struct.pack(">I", zlib.crc32(b"tEXt" + text))
open(path, "wb").write(data[:iend] + chunk + data[iend:])
PY

for png in "$out/icon.png" "$out/google.png"; do
  echo "render-artwork: $png ($(stat -c %s "$png") bytes)"
done
