#!/usr/bin/env python3
"""Prints what a spreadsheet holds, one line per cell and per sheet fact, for tests:
   sheet NAME | cell REF n VALUE FORMAT | cell REF s TEXT | merge RANGE | break ROW
   | col FIRST-LAST WIDTH; with --styles also "style REF FONT SIZE [bold] [italic]
   ALIGN borders=LRTB [fill=RRGGBB]" for every cell."""
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"
BUILTIN = {0: "General", 1: "0", 2: "0.00", 3: "#,##0", 4: "#,##0.00", 9: "0%", 10: "0.00%"}

styled = "--styles" in sys.argv
book = zipfile.ZipFile([a for a in sys.argv[1:] if a != "--styles"][0])
names = set(book.namelist())
shared = []
if "xl/sharedStrings.xml" in names:
    for si in ET.fromstring(book.read("xl/sharedStrings.xml")).findall("m:si", NS):
        shared.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))
styles = ET.fromstring(book.read("xl/styles.xml"))
formats = dict(BUILTIN)
for f in styles.findall("m:numFmts/m:numFmt", NS):
    formats[int(f.get("numFmtId"))] = f.get("formatCode")
xfs = [int(xf.get("numFmtId", "0")) for xf in styles.findall("m:cellXfs/m:xf", NS)]
fonts = []
for f in styles.findall("m:fonts/m:font", NS):
    name = f.find("m:name", NS)
    size = f.find("m:sz", NS)
    fonts.append("%s %s%s%s" % (name.get("val") if name is not None else "?",
                                size.get("val") if size is not None else "?",
                                " bold" if f.find("m:b", NS) is not None else "",
                                " italic" if f.find("m:i", NS) is not None else ""))
borders = []
for b in styles.findall("m:borders/m:border", NS):
    sides = ""
    for side, letter in (("left", "L"), ("right", "R"), ("top", "T"), ("bottom", "B")):
        e = b.find("m:" + side, NS)
        sides += letter if e is not None and e.get("style") else "-"
    borders.append(sides)
fills = []
for f in styles.findall("m:fills/m:fill", NS):
    p = f.find("m:patternFill", NS)
    color = p.find("m:fgColor", NS) if p is not None else None
    solid = p is not None and p.get("patternType") == "solid" and color is not None
    fills.append(" fill=%s" % color.get("rgb", "?")[-6:].lower() if solid else "")
looks = []
for xf in styles.findall("m:cellXfs/m:xf", NS):
    a = xf.find("m:alignment", NS)
    align = a.get("horizontal", "general") if a is not None else "general"
    looks.append("%s %s borders=%s%s" % (fonts[int(xf.get("fontId", "0"))], align,
                                         borders[int(xf.get("borderId", "0"))],
                                         fills[int(xf.get("fillId", "0"))]))

workbook = ET.fromstring(book.read("xl/workbook.xml"))
rels = ET.fromstring(book.read("xl/_rels/workbook.xml.rels"))
targets = {r.get("Id"): r.get("Target") for r in rels}
for sheet in workbook.findall("m:sheets/m:sheet", NS):
    print("sheet", sheet.get("name"))
    path = "xl/" + targets[sheet.get(REL)].lstrip("/").replace("xl/", "")
    root = ET.fromstring(book.read(path))
    for col in root.findall("m:cols/m:col", NS):
        print("col %s-%s %s" % (col.get("min"), col.get("max"), col.get("width")))
    for c in root.iter("{%s}c" % NS["m"]):
        kind = c.get("t", "n")
        if styled:
            print("style", c.get("r"), looks[int(c.get("s", "0"))])
        fmt = formats.get(xfs[int(c.get("s", "0"))], "?")
        v = c.find("m:v", NS)
        if kind == "s":
            print("cell", c.get("r"), "s", shared[int(v.text)])
        elif kind == "inlineStr":
            print("cell", c.get("r"), "s", "".join(t.text or "" for t in c.iter("{%s}t" % NS["m"])))
        elif kind == "str":
            print("cell", c.get("r"), "s", v.text if v is not None else "")
        elif v is not None:
            print("cell", c.get("r"), "n", v.text, fmt)
    for m in root.findall("m:mergeCells/m:mergeCell", NS):
        print("merge", m.get("ref"))
    for b in root.findall("m:rowBreaks/m:brk", NS):
        print("break", b.get("id"))
