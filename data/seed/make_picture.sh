#!/usr/bin/env bash
# Draws data/花生.JPG: peanut plants above the ground with their pods hanging
# from pegs below it. Needs ImageMagick (Debian package imagemagick).
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/花生.JPG"

leaf() {  # x y angle: a pair of leaflets
  echo "push graphic-context translate $1,$2 rotate $3
        fill '#3f8f2f' stroke '#2d6b22' stroke-width 2
        ellipse -22,0 22,11 0,360 ellipse 22,0 22,11 0,360
        stroke '#2d6b22' line -40,0 40,0
        pop graphic-context"
}
pod() {  # x y angle: a two-seeded pod on its peg
  echo "push graphic-context translate $1,$2 rotate $3
        fill '#d9b27c' stroke '#8a6a3d' stroke-width 3
        ellipse -15,0 19,15 0,360 ellipse 15,2 19,15 0,360
        stroke '#a8865a' stroke-width 1.5
        line -26,-6 -4,-8 line -26,6 -4,8 line 4,-6 26,-4 line 4,8 26,10
        pop graphic-context"
}

draw=""
# Stems and leaves of three plants.
for plant in "150 250" "290 235" "430 250"; do
  set -- $plant
  x=$1; base=$2
  draw+="stroke '#4d7a2a' stroke-width 6 fill none
         path 'M $x,$base Q $((x-30)),$((base-80)) $((x-60)),$((base-150))'
         path 'M $x,$base Q $((x+10)),$((base-90)) $((x+5)),$((base-170))'
         path 'M $x,$base Q $((x+40)),$((base-70)) $((x+70)),$((base-140))'
         $(leaf $((x-60)) $((base-150)) -30) $(leaf $((x+5)) $((base-172)) 0)
         $(leaf $((x+70)) $((base-140)) 30) $(leaf $((x-35)) $((base-95)) -15)
         $(leaf $((x+40)) $((base-90)) 15)
         stroke '#c9c0a0' stroke-width 3 fill none
         line $((x-10)),$base $((x-40)),$((base+110))
         line $x,$base $((x+5)),$((base+140))
         line $((x+10)),$base $((x+45)),$((base+105))
         $(pod $((x-40)) $((base+125)) 70) $(pod $((x+5)) $((base+158)) 95)
         $(pod $((x+45)) $((base+122)) 110) "
done

convert -size 576x480 gradient:'#cfe9f7'-'#eef7e6' \
  -fill '#8b5a2b' -draw "rectangle 0,250 576,480" \
  -fill '#9c6b38' -draw "path 'M 0,250 Q 144,236 288,250 T 576,250 L 576,262 L 0,262 Z'" \
  -draw "$draw" \
  -fill '#2d6b22' -font "Noto-Sans-CJK-SC-Bold" -pointsize 30 -gravity south \
  -annotate +0+18 '花生' \
  -quality 90 "$out"
echo "wrote $out"
