#!/usr/bin/python3
"""Prints a workbook as JSON for the export tests, read with openpyxl (an independent reader):
per sheet its cells (value, openpyxl's data type, number format, bold, comment), merged ranges,
print titles and the number of pictures in the workbook (counted in the archive: openpyxl reads
pictures only with PIL)."""
import datetime
import json
import sys
import zipfile

import openpyxl

wb = openpyxl.load_workbook(sys.argv[1])
with zipfile.ZipFile(sys.argv[1]) as z:
    pictures = sum(1 for n in z.namelist() if n.startswith("xl/media/"))
sheets = []
for ws in wb.worksheets:
    cells = []
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and c.comment is None:
                continue
            value = c.value
            if isinstance(value, (datetime.datetime, datetime.date)):
                value = value.isoformat()
            cells.append({
                "row": c.row - 1, "col": c.column - 1, "value": value, "type": c.data_type,
                "format": c.number_format, "bold": bool(c.font.b),
                "comment": c.comment.text if c.comment else None,
            })
    sheets.append({
        "name": ws.title,
        "cells": cells,
        "merged": sorted(str(r) for r in ws.merged_cells.ranges),
        "printTitles": ws.print_title_rows,
        "images": pictures,
        "landscape": ws.page_setup.orientation == "landscape",
        "paper": ws.page_setup.paperSize,
        "widths": {k: v.width for k, v in ws.column_dimensions.items() if v.width},
    })
json.dump(sheets, sys.stdout, ensure_ascii=False)
