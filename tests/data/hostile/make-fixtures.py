#!/usr/bin/env python3
"""Writes the crafted workbooks of the import tests: files that declare or
unpack to far more than they hold. Run from anywhere:

    python3 tests/data/hostile/make-fixtures.py
"""
import os
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
WORKBOOK = (f'<workbook {NS} xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/'
            'relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
RELS = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')


def cell(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'


def sheet(rows):
    return f'<worksheet {NS}><sheetData>{rows}</sheetData></worksheet>'


TABLE = sheet('<row r="1">' + cell('A1', '省') + cell('B1', '氮') + '</row>'
              '<row r="2">' + cell('A2', '山东') + '<c r="B2"><v>5</v></c></row>')


def workbook(name, sheet_xml, strings='<sst/>'):
    path = os.path.join(HERE, name)
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr('xl/workbook.xml', WORKBOOK)
        z.writestr('xl/_rels/workbook.xml.rels', RELS)
        z.writestr('xl/sharedStrings.xml', strings)
        z.writestr('xl/worksheets/sheet1.xml', sheet_xml)
    return path


def declare_size(path, part, size):
    """Sets the unpacked size that the package declares for `part`, in its
    local header and its central directory entry."""
    data = bytearray(open(path, 'rb').read())
    name = part.encode()
    for signature, size_at, name_at in ((b'PK\x03\x04', 22, 30), (b'PK\x01\x02', 24, 46)):
        at = data.find(signature)
        while at >= 0:
            length_at = 26 if signature == b'PK\x03\x04' else 28
            name_length = struct.unpack_from('<H', data, at + length_at)[0]
            if bytes(data[at + name_at:at + name_at + name_length]) == name:
                struct.pack_into('<I', data, at + size_at, size)
            at = data.find(signature, at + 4)
    open(path, 'wb').write(bytes(data))


# Values in the last column of the first row and the last row of column A.
workbook('far-cell.xlsx', sheet('<row r="1">' + cell('A1', '省') + '<c r="XFD1"><v>1</v></c></row>'
                                '<row r="1048576"><c r="A1048576"><v>2</v></c></row>'))
# A small table whose sheet claims to unpack to 4 GB.
declare_size(workbook('declared-size.xlsx', TABLE), 'xl/worksheets/sheet1.xml', 0xFFFFFFF0)
# 200 MB of blanks inside the sheet data, packed a thousand to one.
workbook('bomb.xlsx', sheet(' ' * (200 << 20)))
# A shared string of rich-text runs nested 100,000 deep.
workbook('deep-runs.xlsx', TABLE,
         f'<sst {NS}><si>' + '<r>' * 100000 + '<t>x</t>' + '</r>' * 100000 + '</si></sst>')
