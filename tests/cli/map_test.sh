#!/usr/bin/env bash
# ardavel-cli map from outside on a bank of 31 records (28 places with 有效磷,
# one place sampled twice, one record without coordinates, one without 磷):
# the JSON document's keys and order, predictions at the samples, exit
# statuses of bad input, all values equal, and four tiles joined by
# gdalbuildvrt equal to the whole grid cell for cell.
#   map_test.sh CLI SOURCE_DIR
set -uo pipefail
cli=$1
bank="$2/tests/data/map/采样点.json"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$work"

# A sample's own place, the place sampled twice, and a point between samples.
python3 - "$bank" "$work/points.csv" <<'PY'
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))["土壤养分"]
with open(sys.argv[2], "w") as f:
    f.write("lon,lat\r\n")
    for i in (1, 0):
        f.write(f"{r[i]['经度']},{r[i]['纬度']}\r\n")
    f.write("118.555,35.52\r\n")
PY
for method in kriging idw; do
  "$cli" map --bank "$bank" --nutrient 有效磷 --method "$method" --predict "$work/points.csv" \
    >"$work/$method.json" 2>"$work/err" || fail "$method: $? $(cat "$work/err")"
  python3 - "$work/$method.json" "$bank" "$method" <<'PY' || fail "$method: $(head -c 600 "$work/$method.json")"
import json, sys
def no_nan(c):
    raise ValueError(c)
d = json.load(open(sys.argv[1]), parse_constant=no_nan)
r = json.load(open(sys.argv[2], encoding="utf-8"))["土壤养分"]
assert list(d) == ["nutrient", "n", "crs", "variogram", "cv", "grid", "grades", "predictions"], list(d)
assert d["nutrient"] == "有效磷" and d["n"] == 28, d["n"]
assert d["crs"] == "+proj=tmerc +lat_0=0 +lon_0=120 +k=1 +x_0=500000 +y_0=0 +ellps=GRS80 +units=m"
v = d["variogram"]
assert list(v) == ["model", "nugget", "psill", "range", "wsse", "lags"], list(v)
assert v["model"] in ("spherical", "exponential", "gaussian") and v["nugget"] >= 0
assert 0 < len(v["lags"]) <= 15 and all(list(l) == ["dist", "gamma", "pairs"] for l in v["lags"])
assert all(isinstance(l["pairs"], int) for l in v["lags"])
assert sum(l["pairs"] for l in v["lags"]) <= 28 * 27 // 2
assert list(d["cv"]) == ["me", "mae", "rmse", "n"] and d["cv"]["n"] == 28
assert 0 < d["cv"]["mae"] <= d["cv"]["rmse"]
g = d["grid"]
assert list(g) == ["cols", "rows", "cell", "xmin", "ymax"] and max(g["cols"], g["rows"]) == 400
assert [x["等级"] for x in d["grades"]] == ["一级", "二级", "三级", "四级", "五级", "六级"]
assert all(list(x) == ["等级", "公顷", "比例"] for x in d["grades"])
assert abs(sum(x["比例"] for x in d["grades"]) - 100) < 1e-9
p = d["predictions"]
assert all(list(x) == ["lon", "lat", "x", "y", "value", "variance"] for x in p) and len(p) == 3
# At a sample its value; at the place sampled twice their mean.
for x, want in ((p[0], r[1]["磷"]), (p[1], (r[0]["磷"] + r[28]["磷"]) / 2)):
    assert abs(x["value"] - want) < 1e-9 * want, (x, want)
    assert abs(x["variance"]) < 1e-9, x
lows = min(x["磷"] for x in r if x["磷"] != "")
assert lows < p[2]["value"] < max(x["磷"] for x in r if x["磷"] != "")
assert (p[2]["variance"] > 0) == (sys.argv[3] == "kriging"), p[2]
PY
done

# Bad input: status, and a word of the reason on standard error.
python3 - "$bank" "$work" <<'PY'
import json, sys
bank = json.load(open(sys.argv[1], encoding="utf-8"))
few = dict(bank, 土壤养分=bank["土壤养分"][:9] + [bank["土壤养分"][28]])  # 10 records, 9 places
json.dump(few, open(sys.argv[2] + "/few.json", "w"), ensure_ascii=False)
for r in bank["土壤养分"]:
    if r["磷"] != "": r["磷"] = 15.0
json.dump(bank, open(sys.argv[2] + "/equal.json", "w"), ensure_ascii=False)
open(sys.argv[2] + "/points.geojson", "w").write('{"type": "FeatureCollection", "features": [{"type": '
    '"Feature", "properties": {"name": "甲"}, "geometry": {"type": "Point", "coordinates": [118.5, 35.5]}}]}')
PY
echo "not a boundary" >"$work/bad.geojson"
while IFS='|' read -r want said args; do
  # shellcheck disable=SC2086
  "$cli" map --nutrient 有效磷 $args >"$work/out" 2>"$work/err"
  status=$?
  [[ $status == "$want" ]] || fail "$args: status $status, not $want: $(cat "$work/err")"
  grep -q -- "$said" "$work/err" || fail "$args: the reason: $(cat "$work/err")"
  [[ $want == 0 || ! -s $work/out ]] || fail "$args: a document with status $status"
done <<EOF_CASES
1|has 9 samples|--bank $work/few.json
1|has 0 samples|--bank $bank --where 乡=北乡
2|bad.geojson|--bank $bank --boundary $work/bad.geojson
2|points.geojson|--bank $bank --boundary $work/points.geojson
2|--variogram|--bank $bank --variogram sph:1,20
2|--variogram|--bank $bank --variogram sph:-1,20,5000
2|--variogram|--bank $bank --variogram cir:1,20,5000
2|--method|--bank $bank --method spline
2|--extent|--bank $bank --extent 1,2,1,3
2|格网太大|--bank $bank --cell 1
2|the first line|--bank $bank --predict $bank
EOF_CASES

# A given model is the model; all values equal: no variogram, the value everywhere.
"$cli" map --bank "$bank" --nutrient 有效磷 --variogram sph:1,20,5000 >"$work/given.json" ||
  fail "a given model"
"$cli" map --bank "$work/equal.json" --nutrient 有效磷 --geotiff "$work/equal.tif" \
  >"$work/equal.out" 2>"$work/err" || fail "all equal: $(cat "$work/err")"
python3 - "$work/given.json" "$work/equal.out" <<'PY' || fail "given, equal: $(cat "$work/equal.out")"
import json, sys
v = json.load(open(sys.argv[1]))["variogram"]
assert (v["model"], v["nugget"], v["psill"], v["range"]) == ("spherical", 1, 20, 5000), v
d = json.load(open(sys.argv[2]))
assert list(d) == ["nutrient", "n", "crs", "variogram", "原因", "cv", "grid", "grades"], list(d)
assert d["variogram"] is None and d["原因"] == "数值全部相同"
assert (d["cv"]["rmse"], d["cv"]["n"]) == (0, 28)
assert [x["比例"] for x in d["grades"]] == [0, 0, 100, 0, 0, 0], d["grades"]
PY
/usr/bin/python3 - "$work/equal.tif" <<'PY' || fail "all equal: the GeoTIFF"
import sys
from osgeo import gdal
tif = gdal.Open(sys.argv[1])
b = tif.GetRasterBand(1).ReadAsArray()
assert set(b.flatten()) == {15.0, -9999.0}, set(b.flatten())
PY

# Four tiles, each cut with the whole grid's cell, joined equal the whole.
"$cli" map --bank "$bank" --nutrient 有效磷 --geotiff "$work/whole.tif" >"$work/whole.json" ||
  fail "the whole grid"
python3 - "$work/whole.json" >"$work/tiles" <<'PY'
import json, sys
from decimal import Decimal
g = json.load(open(sys.argv[1]))["grid"]
cell, cols, rows = Decimal(repr(g["cell"])), g["cols"], g["rows"]
xmin, ymax = Decimal(repr(g["xmin"])), Decimal(repr(g["ymax"]))
for r0, r1 in ((0, rows // 2), (rows // 2, rows)):
    for c0, c1 in ((0, cols // 3), (cols // 3, cols)):
        print(f"{xmin + c0 * cell},{ymax - r1 * cell},{xmin + c1 * cell},{ymax - r0 * cell} {g['cell']!r}")
PY
i=0
while read -r extent cell; do
  i=$((i + 1))
  "$cli" map --bank "$bank" --nutrient 有效磷 --extent "$extent" --cell "$cell" \
    --geotiff "$work/tile$i.tif" >/dev/null 2>"$work/err" || fail "tile $i: $(cat "$work/err")"
done <"$work/tiles"
gdalbuildvrt -q "$work/joined.vrt" "$work"/tile?.tif || fail "gdalbuildvrt"
/usr/bin/python3 - "$work/whole.tif" "$work/joined.vrt" <<'PY' || fail "the tiles joined"
import sys
from osgeo import gdal
whole, joined = (gdal.Open(f) for f in sys.argv[1:])
assert (whole.RasterXSize, whole.RasterYSize) == (joined.RasterXSize, joined.RasterYSize)
for a, b in zip(whole.GetGeoTransform(), joined.GetGeoTransform()):
    assert abs(a - b) < 1e-6, (whole.GetGeoTransform(), joined.GetGeoTransform())
w, j = (d.GetRasterBand(1).ReadAsArray() for d in (whole, joined))
assert (w == j).all(), (w != j).sum()
assert (w != -9999).sum() > 0.5 * w.size
PY
echo ok
