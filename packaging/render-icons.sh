#!/usr/bin/env bash
# Renders the program icon's PNG sizes from icons/qingluan.svg (rsvg-convert, package
# librsvg2-bin). The PNGs are committed; run this by hand when the drawing changes.
set -euo pipefail
cd "$(dirname "$0")/icons"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$size"
  rsvg-convert -w "$size" -h "$size" qingluan.svg -o "$size/qingluan.png"
done
