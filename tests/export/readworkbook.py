# Prints the first worksheet of an xlsx workbook as read by openpyxl: its
# title, then one JSON array a row, padded to the heading's width. Dates with
# the date-only format as YYYY-MM-DD, date-times as YYYY-MM-DDTHH:MM:SS, times
# as HH:MM:SS, whole floats as whole numbers, empty cells as null.
import datetime
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1], read_only=True)
sheet = book.worksheets[0]
print(sheet.title)
width = None
for row in sheet.iter_rows():
    values = []
    for cell in row:
        value = cell.value
        if isinstance(value, datetime.datetime):
            if cell.number_format == "yyyy-mm-dd":
                value = value.date().isoformat()
            else:
                value = value.isoformat(timespec="seconds")
        elif isinstance(value, datetime.time):
            value = value.isoformat(timespec="seconds")
        elif isinstance(value, float) and value.is_integer():
            value = int(value)
        values.append(value)
    if width is None:
        width = len(values)
    values += [None] * (width - len(values))
    print(json.dumps(values, ensure_ascii=False))
