#!/usr/bin/python3
"""The report document of each result line of `ardavel-cli batch`, built
with python-docx (Debian's python3-docx) the way the program builds it, and
the time per report: the yardstick for bench/batch_bench's BM_ReportBytes
and BM_ReportFile.

    ardavel-cli batch --bank BANK < plots.jsonl > results.jsonl
    bench/report_python_docx.py results.jsonl OUT_DIR [COUNT] [--chart PNG --plots plots.jsonl] [--files]

Takes the results in turn until COUNT reports (default 200) are made, and
prints the milliseconds per report twice: the document built and saved into
memory (a BytesIO), and built and saved to a file in OUT_DIR. With --files
only the second (to set the whole process beside `ardavel-cli batch
--docx-dir` on the same plots).

The program gives each plot's report its soil chart as a native chart;
python-docx cannot make one, so with --chart every report shows that ready
PNG (bench/report_vs_python_docx.sh makes one of the size of the program's
former picture) under the heading "土壤养分状况", followed by the line of pH
and organic matter taken from the soil of the same line of --plots (the
batch's input).
"""
import io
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


def heading(document, text, align=None, level=2, size=16):
    paragraph = document.add_heading("", level=level)
    if align is not None:
        paragraph.alignment = align
    song(paragraph.add_run(text), size, True)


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


def cost_section(document, cost):
    heading(document, "肥料成本", level=3, size=14)
    lines = cost["肥料"]
    if lines:
        table = document.add_table(rows=1, cols=5)
        table.style = document.styles["Table Grid"]
        table.alignment = WD_TABLE_ALIGNMENT.CENTER
        table.rows[0].height = Cm(0.8)
        for cell, name in zip(table.rows[0].cells, ["肥料类型", "肥料", "单价", "每亩成本", "每公顷成本"]):
            grid_cell(cell, name, True)
        for line in lines:
            unit = "元/升" if line["单位"] == "元/升" else "元/㎏"
            texts = [line["肥料类型"], line["肥料"], shortest(line["单价"]) + unit,
                     shortest(line["每亩"]) + "元", shortest(line["每公顷"]) + "元"]
            row = table.add_row()
            row.height = Cm(0.6)
            for cell, text in zip(row.cells, texts):
                grid_cell(cell, text, None)
        row = table.add_row()
        row.height = Cm(0.6)
        total = "合计" if not cost["无价格"] else "有价格的合计"
        for cell, text in zip(row.cells, [total, "", "", shortest(cost["每亩合计"]) + "元",
                                          shortest(cost["每公顷合计"]) + "元"]):
            grid_cell(cell, text, True)
    note = ""
    if cost["无价格"]:
        note = "没有价格的肥料：" + "、".join(cost["无价格"]) + "，未计入成本。"
    note += ("单价取自肥料数据库，可在设置窗口的“价格(元)”中按当地价格修改（固态肥元/公斤，液态肥元/"
             "升）。")
    song(document.add_paragraph().add_run(note), bold=False)


def grid_cell(cell, text, bold):
    cell.vertical_alignment = WD_CELL_VERTICAL_ALIGNMENT.CENTER
    paragraph = cell.paragraphs[0]
    paragraph.alignment = WD_ALIGN_PARAGRAPH.CENTER
    song(paragraph.add_run(text), bold=bold)


def soil_section(document, chart, soil):
    paragraph = document.add_heading("", level=3)
    paragraph.alignment = WD_ALIGN_PARAGRAPH.LEFT
    song(paragraph.add_run("土壤养分状况"), 14, True).add_break()
    paragraph.add_run().add_picture(chart, width=Cm(18.5))
    parts = []
    if soil is not None and soil.get("pH") not in (None, ""):
        parts.append("pH " + shortest(soil["pH"]))
    if soil is not None and isinstance(soil.get("有机质"), (int, float)) and soil["有机质"] > 0:
        parts.append("有机质 " + shortest(soil["有机质"]) + " g/㎏")
    if parts:
        song(document.add_paragraph().add_run("，".join(parts)), bold=False)


def report(result, out, output_time, chart=None, soil=None):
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

    cost = result.get("肥料成本")
    if cost and (cost["肥料"] or cost["无价格"]):
        cost_section(document, cost)
    if chart is not None:
        soil_section(document, chart, soil)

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
    document.save(out)


def option(name):
    if name in sys.argv:
        at = sys.argv.index(name)
        value = sys.argv[at + 1]
        del sys.argv[at:at + 2]
        return value
    return None


def main():
    files_only = "--files" in sys.argv
    if files_only:
        sys.argv.remove("--files")
    chart_path = option("--chart")
    plots_path = option("--plots")
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    results, soils = [], []
    plots = open(plots_path, encoding="utf-8") if plots_path else None
    with open(sys.argv[1], encoding="utf-8") as lines:
        for line in lines:
            out = json.loads(line)
            plot = json.loads(plots.readline()) if plots else {}
            if "result" in out:
                results.append(out["result"])
                soils.append(plot.get("soil"))
    if plots:
        plots.close()
    if not results:
        sys.exit("no completed formula in " + sys.argv[1])
    chart = None
    if chart_path:
        with open(chart_path, "rb") as png:
            chart = png.read()
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    os.makedirs(sys.argv[2], exist_ok=True)
    now = time.localtime()
    output_time = "{}年{}月{}日{}时{}分{}秒".format(
        now.tm_year, now.tm_mon, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec)

    def picture():
        return io.BytesIO(chart) if chart is not None else None

    start = time.perf_counter()
    size = 0
    for i in range(0 if files_only else count):
        memory = io.BytesIO()
        report(results[i % len(results)], memory, output_time, picture(), soils[i % len(results)])
        size = len(memory.getvalue())
    in_memory = time.perf_counter() - start
    start = time.perf_counter()
    for i in range(count):
        path = os.path.join(sys.argv[2], "%d.docx" % i)
        report(results[i % len(results)], path, output_time, picture(), soils[i % len(results)])
    to_file = time.perf_counter() - start
    kind = " with a chart" if chart is not None else ""
    if not files_only:
        print("python-docx: %d reports%s, %.2f ms per report built into memory (%d bytes)" % (
            count, kind, in_memory * 1000 / count, size))
    print("python-docx: %d reports%s, %.2f ms per report built and saved to a file" % (
        count, kind, to_file * 1000 / count))


if __name__ == "__main__":
    main()
