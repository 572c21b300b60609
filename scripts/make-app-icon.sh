#!/usr/bin/env bash
# Renders resources/app-icon.svg at every size the program file carries and packs the
# 32-bit images into resources/app-icon.ico. Run it after changing the picture; the
# generated icon is committed, so a normal build does not need these tools.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
for tool in rsvg-convert convert; do
  command -v "$tool" >/dev/null || { echo "needs $tool (packages librsvg2-bin, imagemagick)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
images=()
for size in 16 24 32 48 64 256; do
  rsvg-convert -w "$size" -h "$size" "$ROOT/resources/app-icon.svg" -o "$work/$size.png"
  images+=("PNG32:$work/$size.png")
done
convert "${images[@]}" "$ROOT/resources/app-icon.ico"
identify "$ROOT/resources/app-icon.ico"
