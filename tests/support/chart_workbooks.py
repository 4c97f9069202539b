# Every chart of a .docx document beside the workbook embedded for it, the
# workbook read with openpyxl: the chart reaches it by a package relationship
# of its own part, each reference (c:f) of the chart names the cells that
# hold what the chart caches there, and the sheet holds no other cell.
#   chart_workbooks.py DOCX  -> prints "charts N" when all hold
import io
import posixpath
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

import openpyxl

C = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
P = "{http://schemas.openxmlformats.org/package/2006/relationships}"
PACKAGE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/package"
XLSX = 'Extension="xlsx" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"'
REF = re.compile(r"Sheet1!\$([A-Z]+)\$(\d+)(?::\$([A-Z]+)\$(\d+))?")

docx = zipfile.ZipFile(sys.argv[1])
assert XLSX in docx.read("[Content_Types].xml").decode("utf-8")
charts = sorted(n for n in docx.namelist() if re.fullmatch(r"word/charts/chart\d+\.xml", n))
assert charts, "no chart"
for name in charts:
    space = ET.fromstring(docx.read(name))
    # c:externalData after the chart's own text properties, as the schema orders them.
    assert [c.tag for c in space][-3:] == [C + "spPr", C + "txPr", C + "externalData"], name
    data = space.find(C + "externalData")
    assert data.find(C + "autoUpdate").get("val") == "0", name
    rels = ET.fromstring(docx.read("word/charts/_rels/" + posixpath.basename(name) + ".rels"))
    (rel,) = [r for r in rels.iter(P + "Relationship") if r.get("Id") == data.get(R + "id")]
    assert rel.get("Type") == PACKAGE, rel.get("Type")
    target = posixpath.normpath(posixpath.join("word/charts", rel.get("Target")))
    assert re.fullmatch(r"word/embeddings/Microsoft_Excel_Worksheet\d+\.xlsx", target), target
    book = openpyxl.load_workbook(io.BytesIO(docx.read(target)))
    assert book.sheetnames == ["Sheet1"], book.sheetnames
    sheet = book["Sheet1"]
    named = set()
    refs = list(space.iter(C + "strRef")) + list(space.iter(C + "numRef"))
    assert refs, name
    for ref in refs:
        formula = ref.find(C + "f").text
        m = REF.fullmatch(formula)
        assert m and (m.group(3) is None or m.group(3) == m.group(1)), formula
        first, last = int(m.group(2)), int(m.group(4) or m.group(2))
        cells = [m.group(1) + str(row) for row in range(first, last + 1)]
        named.update(cells)
        cache = ref.find(C + "strCache")
        if cache is None:
            cache = ref.find(C + "numCache")
        assert int(cache.find(C + "ptCount").get("val")) == len(cells), formula
        points = {int(p.get("idx")): p.find(C + "v").text for p in cache.iter(C + "pt")}
        for i, cell in enumerate(cells):
            value = sheet[cell].value
            if i not in points:
                assert value is None, (name, cell, value)
            elif ref.tag == C + "strRef":
                assert value == points[i], (name, cell, value, points[i])
            else:
                assert isinstance(value, (int, float)) and value == float(points[i]), (
                    name, cell, value, points[i])
    held = {c.coordinate for row in sheet.iter_rows() for c in row if c.value is not None}
    assert held <= named, (name, sorted(held - named))
print("charts", len(charts))
