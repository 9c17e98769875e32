# Helper of test_dbasecrosscheck: writes tables with python3-dbf and prints
# what python3-dbf or python3-dbfread read from a table, as JSON, with the
# values put in one comparable form.
import datetime
import decimal
import json
import sys


def plain(value):
    if value is None:
        return None
    if isinstance(value, bool):
        return value
    if isinstance(value, (int, float, decimal.Decimal)):
        return float(value)
    if isinstance(value, datetime.datetime):
        return {"datetime": value.strftime("%Y-%m-%dT%H:%M:%S.") + "%03d" % (value.microsecond // 1000)}
    if isinstance(value, datetime.date):
        return {"date": value.isoformat()}
    if isinstance(value, (bytes, bytearray)):
        return {"hex": bytes(value).hex()} if value else None
    if isinstance(value, str):
        value = value.rstrip(" ")
        return value if value else None
    # python3-dbf's own null and logical types
    if value == None:  # noqa: E711 (dbf.Null compares equal to None)
        return None
    if value in (True, False):
        return bool(value)
    return str(value)


def dump_dbf(path):
    import dbf
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    records = []
    for record in table:
        if dbf.is_deleted(record):
            continue
        records.append([plain(record[i]) for i in range(len(table.field_names))])
    table.close()
    return records


def dump_dbfread(path, codepage):
    import dbfread
    records = []
    for record in dbfread.DBF(path, encoding=codepage, char_decode_errors="strict", raw=False, load=False):
        row = []
        for value in record.values():
            if isinstance(value, str) and "\x1a" in value:
                # dbfread reads dBASE IV memos with a fixed 512-byte block and
                # past their counted end; the end mark cuts that off.
                value = value.split("\x1a", 1)[0]
            row.append(plain(value))
        records.append(row)
    return records


ROWS = {
    "db3": ("NAME C(12); AMOUNT N(10,2); BORN D; OK L; NOTE M",
            [("Ann", -12.5, datetime.date(1899, 12, 31), True, "first memo\r\nsecond line"),
             ("", None, None, None, None),
             ("Zoë Ärger", 99999.99, datetime.date(2024, 2, 29), False, "x" * 1500)]),
    "fp": ("NAME C(12); AMOUNT N(10,2); RATIO F(12,4); BORN D; OK L; NOTE M; PIC G",
           [("Bob", 3.25, -0.5, datetime.date(2001, 2, 3), False, "y" * 700, b"\x00\x01\x1a\xff"),
            ("", -0.01, None, None, True, None, None)]),
    "vfp": ("NAME C(12); NUM I; PRICE Y; STAMP T; DBL B; OK L; NOTE M; BORN D",
            [("Dan", -7, 12.3456, datetime.datetime(1901, 2, 3, 4, 5, 6), -1.25, True, "vfp memo", datetime.date(1800, 1, 1)),
             ("Eve", 2147483646, -922337203685.4775, datetime.datetime(2038, 1, 19, 3, 14, 7), 1e300, False, None, None)]),
}


def write(directory):
    import dbf
    for kind, (fields, rows) in ROWS.items():
        table = dbf.Table("%s/py_%s.dbf" % (directory, kind), fields, dbf_type=kind, codepage="cp1252")
        table.open(dbf.READ_WRITE)
        for row in rows:
            table.append(row)
        table.close()


def main():
    command = sys.argv[1]
    if command == "check":
        import dbf  # noqa: F401
        import dbfread  # noqa: F401
    elif command == "write":
        write(sys.argv[2])
    elif command == "dbf":
        print(json.dumps(dump_dbf(sys.argv[2])))
    elif command == "dbfread":
        print(json.dumps(dump_dbfread(sys.argv[2], sys.argv[3])))


main()
