#!/usr/bin/python3
"""The export workbook of `ardavel-cli export` written by python3-xlsxwriter
(Debian's) in constant_memory mode: the yardstick of
bench/export_vs_xlsxwriter.sh.

    bench/export_xlsxwriter.py BANK_FILE OUT.xlsx

Reads the data bank, then writes the same columns as the program: the 24
names, then one row per soil record, the texts as texts, the columns from
"氮" on as numbers (blank when the value is not a number).
"""
import json
import sys

import xlsxwriter

COLUMNS = ["省", "市", "县", "乡", "村", "屯", "地块", "氮", "磷", "钾", "钙", "镁",
           "硫", "硼", "钼", "铁", "锌", "铜", "锰", "氯", "钴", "有机质", "pH", "硅"]
FIRST_NUMERIC = 7


def main():
    bank_file, out = sys.argv[1], sys.argv[2]
    with open(bank_file, encoding="utf-8") as f:
        bank = json.load(f)
    workbook = xlsxwriter.Workbook(out, {"constant_memory": True})
    sheet = workbook.add_worksheet()
    for c, name in enumerate(COLUMNS):
        sheet.write_string(0, c, name)
    for r, record in enumerate(bank.get("土壤养分", []), start=1):
        for c, name in enumerate(COLUMNS):
            value = record.get(name, "")
            if c >= FIRST_NUMERIC:
                if isinstance(value, (int, float)) and not isinstance(value, bool):
                    sheet.write_number(r, c, value)
            elif isinstance(value, str):
                if value:
                    sheet.write_string(r, c, value)
            elif isinstance(value, (int, float)):
                sheet.write_number(r, c, value)
    workbook.close()


if __name__ == "__main__":
    main()
