# Prints the first worksheet of an xlsx workbook as read by openpyxl: its
# title, then one JSON array a row, padded to the heading's width. Dates with
# the date-only format as YYYY-MM-DD, date-times as YYYY-MM-DDTHH:MM:SS, times
# as HH:MM:SS (both with .mmm when the milliseconds are not 0, as the engine
# writes them), whole floats as whole numbers, empty cells as null. Texts are
# decoded of the format's _xHHHH_ escapes (a carriage return is _x000D_),
# which openpyxl leaves in the inline strings a streamed workbook holds.
import datetime
import json
import sys

import openpyxl
from openpyxl.utils.escape import unescape


def clock(moment):
    milliseconds = round(moment.microsecond / 1000)
    text = f"{moment.hour:02}:{moment.minute:02}:{moment.second:02}"
    return text + (f".{milliseconds:03}" if milliseconds else "")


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
                value = value.date().isoformat() + "T" + clock(value)
        elif isinstance(value, datetime.time):
            value = clock(value)
        elif isinstance(value, float) and value.is_integer():
            value = int(value)
        elif isinstance(value, str):
            value = unescape(value)
        values.append(value)
    if width is None:
        width = len(values)
    values += [None] * (width - len(values))
    print(json.dumps(values, ensure_ascii=False))
