#!/usr/bin/env bash
# Draws the window icon data/tb.ico: a peanut pod in warm colours, at 48, 32
# and 16 pixels. Needs ImageMagick 6 or 7 (`apt-get install imagemagick`).
#   bash data/seed/make_icon.sh            writes data/tb.ico
#   bash data/seed/make_icon.sh OUT.ico    writes OUT.ico
#   bash data/seed/make_icon.sh OUT.png    writes the drawing at 256 pixels
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../tb.ico"}
im=convert
command -v magick >/dev/null 2>&1 && im="magick"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The pod is drawn lying flat on a 256-pixel canvas as two overlapping lobes
# (a larger one on the left, a smaller one on the right) and then tilted.
# Outline first, drawn a little larger in dark brown, then the shell on top,
# so that only the outer edge of the union keeps the outline.
outline='#6b3b12'
shell='#dfa055'
net='#b06e2c'
light='#f6d49a'
"$im" -size 256x256 xc:none \
  -fill "$outline" -stroke none \
  -draw "circle 88,128 88,194" \
  -draw "circle 170,128 170,188" \
  -fill "$shell" \
  -draw "circle 88,128 88,184" \
  -draw "circle 170,128 170,178" \
  -fill none -stroke "$net" -strokewidth 5 \
  -draw "stroke-linecap round
         line 58,104 76,96  line 60,132 84,128  line 62,158 80,164
         line 100,100 112,116  line 98,146 114,138
         line 150,108 166,102  line 152,136 174,132  line 156,158 172,164
         line 184,110 194,124" \
  -stroke none -fill "$light" \
  -draw "ellipse 76,96 20,9 200,340" \
  -draw "ellipse 160,100 15,7 200,340" \
  -background none -rotate -30 -trim +repage \
  -gravity center -extent 256x256 \
  "$work/pod.png"

case "$out" in
  *.png) cp "$work/pod.png" "$out" ;;
  *) "$im" "$work/pod.png" -define icon:auto-resize=48,32,16 "$out" ;;
esac
