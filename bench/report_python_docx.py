#!/usr/bin/python3
"""The report document of each result line of `ardavel-cli batch`, built
with python-docx (Debian's python3-docx) the way the program builds it, and
the time per report: the yardstick for bench/batch_bench's BM_OneReport.

    ardavel-cli batch --bank BANK < plots.jsonl > results.jsonl
    bench/report_python_docx.py results.jsonl OUT_DIR [COUNT]

Prints the reports built and the milliseconds per report (build and save),
taking the results in turn until COUNT reports (default 200) are made.
"""
import json
import os
import sys
import time

from docx import Document
from docx.enum.table import WD_CELL_VERTICAL_ALIGNMENT, WD_TABLE_ALIGNMENT
from docx.enum.text import WD_ALIGN_PARAGRAPH
from docx.oxml.ns import qn
from docx.shared import Cm, Pt

O5 = "O\u2085"


def shortest(value):
    """A number as the program writes it: 450.0, 6750.0, 232.181."""
    return repr(float(value))


def song(run, size=12, bold=None, east_asian=True):
    run.font.name = "宋体"  # w:ascii and w:hAnsi
    if east_asian:
        run._element.get_or_add_rPr().get_or_add_rFonts().set(qn("w:eastAsia"), "宋体")
    if size is not None:
        run.font.size = Pt(size)
    if bold is not None:
        run.bold = bold
    return run


def heading(document, text, align=None):
    paragraph = document.add_heading("", level=2)
    if align is not None:
        paragraph.alignment = align
    song(paragraph.add_run(text), 16, True)


def body_cell(cell, text):
    cell.vertical_alignment = WD_CELL_VERTICAL_ALIGNMENT.CENTER
    paragraph = cell.paragraphs[0]
    paragraph.alignment = WD_ALIGN_PARAGRAPH.CENTER
    at = text.find(O5)
    if at >= 0:
        song(paragraph.add_run(text[:at] + "O"))
        five = song(paragraph.add_run("5"), bold=True)
        five.font.subscript = True
        song(paragraph.add_run(text[at + len(O5):]))
    else:
        song(paragraph.add_run(text), east_asian=False)


def report(result, path, output_time):
    document = Document()
    kind = "施肥精准配方" if result["formula"] == "精准配方" else "施肥快捷配方"
    title = result["作物"] + kind + "及施用方法"

    header = document.sections[0].header.paragraphs[0]
    header.style = document.styles["Header"]
    header.add_run("\t花生ArdavelV4.0")

    paragraph = document.add_heading("", level=0)
    paragraph.alignment = WD_ALIGN_PARAGRAPH.CENTER
    paragraph.add_run(title).bold = True

    heading(document, "一、肥料配方表", WD_ALIGN_PARAGRAPH.LEFT)
    paragraph = document.add_paragraph()
    paragraph.alignment = WD_ALIGN_PARAGRAPH.RIGHT
    yield_ = result["目标产量"]
    song(paragraph.add_run("目标产量:{}公斤/公顷({}公斤/亩)\n地点：{}".format(
        shortest(yield_ * 15), shortest(yield_), result["地点"])), bold=False)

    rows = result["肥料配方"]
    table = document.add_table(rows=1, cols=len(rows[0]))
    table.style = document.styles["Table Grid"]
    table.alignment = WD_TABLE_ALIGNMENT.CENTER
    table.autofit = True
    table.columns[1].width = Cm(16.5)
    table.rows[0].height = Cm(1.0)
    for cell, name in zip(table.rows[0].cells, rows[0]):
        cell.vertical_alignment = WD_CELL_VERTICAL_ALIGNMENT.CENTER
        cell.paragraphs[0].alignment = WD_ALIGN_PARAGRAPH.CENTER
        song(cell.paragraphs[0].add_run(name), size=None, bold=False, east_asian=False)
    for values in rows[1:]:
        row = table.add_row()
        row.height = Cm(0.6)
        for cell, value in zip(row.cells, values):
            body_cell(cell, "--" if value in (0, "0") else str(value))

    heading(document, "二、施肥方法")
    paragraph = document.add_paragraph()
    paragraph.paragraph_format.first_line_indent = Cm(1)
    song(paragraph.add_run(result["施肥方法"]), bold=False)

    heading(document, "三、注意事项")
    paragraph = document.add_paragraph()
    paragraph.paragraph_format.left_indent = Cm(1)
    song(paragraph.add_run(result["注意事项"]), bold=False)

    footer = document.sections[0].footer.paragraphs[0]
    footer.style = document.styles["Footer"]
    footer.add_run("\t输出时间：" + output_time)
    document.save(path)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    results = []
    with open(sys.argv[1], encoding="utf-8") as lines:
        for line in lines:
            out = json.loads(line)
            if "result" in out:
                results.append(out["result"])
    if not results:
        sys.exit("no completed formula in " + sys.argv[1])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    os.makedirs(sys.argv[2], exist_ok=True)
    now = time.localtime()
    output_time = "{}年{}月{}日{}时{}分{}秒".format(
        now.tm_year, now.tm_mon, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec)
    start = time.perf_counter()
    for i in range(count):
        report(results[i % len(results)], os.path.join(sys.argv[2], "%d.docx" % i), output_time)
    seconds = time.perf_counter() - start
    print("python-docx: %d reports, %.2f ms per report" % (count, seconds * 1000 / count))


if __name__ == "__main__":
    main()
