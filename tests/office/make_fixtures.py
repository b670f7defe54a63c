"""Writes the spreadsheet fixtures that need a Python writer: an .xlsx from
openpyxl (inline strings, absolute sheet path) and an .xls from xlwt with
the same rows as the other formats, plus two formula cells. Run with
/usr/bin/python3 OUTDIR."""
import datetime
import struct
import sys

import openpyxl
import xlwt

out = sys.argv[1]

HEADER = ["姓名", "手机", "收货地址", "邮编", "下单日期", "备注"]
ROWS = [
    ["张三", 13800001111, "北京市海淀区中关村大街1号", "010010", datetime.date(2024, 3, 5), "O'Brien 留言"],
    None,
    ["李四", 13900002222, "上海市浦东新区世纪大道2号", "200120", datetime.date(2024, 12, 31), '含,逗号 "引号"'],
]

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "订单"
ws.append(HEADER)
for r, row in enumerate(ROWS, start=2):
    if row is None:
        continue
    for c, v in enumerate(row, start=1):
        cell = ws.cell(row=r, column=c, value=v)
        if isinstance(v, datetime.date):
            cell.number_format = "yyyy-mm-dd"
        if c == 4:
            cell.number_format = "@"
wb.save(f"{out}/rows-openpyxl.xlsx")

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("订单")
date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
for c, h in enumerate(HEADER):
    sheet.write(0, c, h)
for r, row in enumerate(ROWS, start=1):
    if row is None:
        continue
    for c, v in enumerate(row):
        sheet.write(r, c, v, date_style if isinstance(v, datetime.date) else xlwt.Style.default_style)
# Formulas past the used columns: one gets a stored result patched in (as a
# calculating program leaves it), the other keeps xlwt's empty placeholder.
sheet.write(1, 7, xlwt.Formula("B2*2"))
sheet.write(3, 7, xlwt.Formula("B4*2"))
book.save(f"{out}/rows-xlwt.xls")

data = bytearray(open(f"{out}/rows-xlwt.xls", "rb").read())
at = -1
for xf in range(0, 64):
    at = data.find(struct.pack("<3HQ", 1, 7, xf, 0xFFFF000000000003))
    if at >= 0:
        break
assert at >= 0, "formula record not found"
data[at + 6:at + 14] = struct.pack("<d", 27600002222.0)
open(f"{out}/rows-xlwt.xls", "wb").write(bytes(data))

# The same values through both Excel formats, each with its number format:
# a boolean, a percentage, a custom date, a postcode kept by "000000", a
# telephone in General, and a text long enough that the .xls splits its
# string table over CONTINUE records.
LONG = "长" * 6000 + "尾"
VALUES = [
    (True, None),
    (0.125, "0.00%"),
    (datetime.datetime(2024, 3, 5), "yyyy/m/d"),
    (10010, "000000"),
    (13800001111, None),
    (LONG, None),
]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "数值"
for c, (v, fmt) in enumerate(VALUES, start=1):
    cell = ws.cell(row=1, column=c, value=v)
    if fmt:
        cell.number_format = fmt
wb.save(f"{out}/values-openpyxl.xlsx")

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("数值")
for c, (v, fmt) in enumerate(VALUES):
    sheet.write(0, c, v, xlwt.easyxf(num_format_str=fmt) if fmt else xlwt.Style.default_style)
book.save(f"{out}/values-xlwt.xls")
