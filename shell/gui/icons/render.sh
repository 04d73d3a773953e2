#!/usr/bin/env bash
# Renders the PNG sizes of the window icon from vexa-gui.svg (rsvg-convert is
# in Debian's librsvg2-bin). The PNGs are kept in the repository, so a build
# needs neither this script nor the tool.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" vexa-gui.svg -o "vexa-gui-$size.png"
done
