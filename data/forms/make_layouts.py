#!/usr/bin/python3
"""Lays out the delivered waybill templates and writes their data files.

Run from anywhere:  /usr/bin/python3 data/forms/make_layouts.py

Writes (all generated, edit this script and forms.ini instead):
  data/sql/10_templates.sql   the CKTypeTable rows and every print item (ckControl)
  data/sql/11_namedict.sql    the NameDict labels of the waybill inputs
  data/config/kdd<ID>.ini     the input layout of each template

Each template is described below as ruled cells on its picture (pixels); the
input boxes are placed inside the cells with the geometry that tools/formgen
reverses to draw the cells (see forms.ini), and the print items are the
boxes mapped onto the paper form (tenths of a millimetre).
"""

import configparser
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# Cell geometry shared with tools/formgen (forms.ini explains it).
PAD_X, PAD_Y, GAP, TOP, BAND = 3, 3, 3, 13, 22
POSTCODE_PITCH, AMOUNT_PITCH = 17, 18
MIN_BOX = 20


def text_width(s):
    return sum(6 if ord(c) < 128 else 11 for c in s)


# ---------------------------------------------------------------- catalogue

# The print items of the catalogue in the print engine's order
# (the engine does not print the weight, the catalogue still has
# an item for it), with their input control, font size and bold.
PRINT_ITEMS = [
    ("zdHKR", 11, 0), ("zdHkrDZ", 10, 0), ("cbFromSite", 11, 0), ("edtCountryFrom", 10, 0),
    ("zdHKRS", 10, 0), ("zdHKRXS", 10, 0), ("zdhkrDH", 10, 0), ("hkrHandset", 10, 0),
    ("edtFJRTown", 10, 0), ("zdHKRLXR", 11, 0), ("zdHKRYB", 11, 0), ("zdUserCode", 10, 0),
    ("zdSKR", 11, 1), ("zdSkrDZ", 10, 0), ("cbDestSite", 12, 1), ("edtCountryDest", 10, 0),
    ("zdSKRS", 10, 0), ("zdSKRXS", 10, 0), ("zdskrDH", 10, 0), ("skrHandset", 10, 0),
    ("edtSJRTown", 10, 0), ("zdSKRLXR", 11, 1), ("zdSKRYB", 11, 0),
    ("zdSign", 11, 0), ("edtMoney", 10, 0), ("edtAmount", 10, 0), ("edtWeight", 10, 0),
    ("zdJEDX1", 11, 0),
    ("zdNian", 10, 0), ("zdYue", 10, 0), ("zdRi", 10, 0), ("zdTime", 10, 0),
    ("zdBz", 9, 0), ("zdWPNR", 10, 0),
    ("zdDef1", 10, 0), ("zdDef2", 10, 0), ("zdDef3", 10, 0), ("zdDef4", 10, 0), ("zdDef5", 10, 0),
]
TICK_FONT = 12
NO_PRINT = ["zdZYYYQC", "zdPJBH", "shpHKR", "shpskr", "SelDate"]

# NameDict: every input of a waybill, in design mode's order.
LABELS = [
    ("zdZYYYQC", "快递单类型"), ("zdPJBH", "速递单号"), ("shpHKR", "点击选取寄件人"),
    ("zdHKR", "寄方单位"), ("zdHKRLXR", "寄方联系人"), ("zdhkrDH", "寄方联系电话"),
    ("hkrHandset", "寄件方手机"), ("edtCountryFrom", "寄方所在国家"), ("zdHKRS", "寄方所在省"),
    ("zdHKRXS", "寄方所在县/市"), ("edtFJRTown", "发件人镇/区"), ("zdHkrDZ", "寄方地址"),
    ("zdHKRYB", "寄方邮编"), ("cbFromSite", "始发站"), ("zdUserCode", "快递帐号或用户代码"),
    ("shpskr", "点击选取收件人"),
    ("zdSKR", "收方单位"), ("zdSKRLXR", "收方联系人"), ("zdskrDH", "收方联系电话"),
    ("skrHandset", "收方手机"), ("edtCountryDest", "收方所在国家"), ("zdSKRS", "收方所在省"),
    ("zdSKRXS", "收方所在县/市"), ("edtSJRTown", "收件人镇/区"), ("zdSkrDZ", "收件方地址"),
    ("zdSKRYB", "收方邮编"), ("cbDestSite", "目的站"),
    ("zdWPNR", "物品内容"), ("edtAmount", "件数"), ("edtWeight", "重量"), ("edtMoney", "总费用"),
    ("zdJEDX1", "代收金额"), ("zdSign", "寄件人签名"), ("SelDate", "寄件日期选择"),
    ("zdNian", "寄出年"), ("zdYue", "寄出月"), ("zdRi", "寄出日"), ("zdTime", "寄出时"),
    ("zdBz", "备注说明"),
    ("zdDef1", "自定义1"), ("zdDef2", "自定义2"), ("zdDef3", "自定义3"), ("zdDef4", "自定义4"),
    ("zdDef5", "自定义5"),
] + [("defCheck%d" % i, "勾选项%d" % (i + 1)) for i in range(6)]
LABEL = dict(LABELS)

# Inputs laid out on every template (defCheck boxes come from CheckBoxs).
INPUTS = [n for n, _ in LABELS if not n.startswith("defCheck")]

# ---------------------------------------------------------------- forms.ini

FORMS = configparser.ConfigParser(interpolation=None, delimiters=("=",), comment_prefixes=(";",))
FORMS.optionxform = str
FORMS.read(os.path.join(HERE, "forms.ini"), encoding="utf-8")


def field(tid, name):
    """(kind, heading, suffix, joins) of a control on template tid."""
    def lookup(sec, key):
        if not FORMS.has_section(sec):
            return None
        for k, v in FORMS.items(sec):
            if k.lower() == key.lower():
                return v
        return None
    keys = [name]
    if name.startswith("defCheck") and name != "defCheck0":
        keys.append("defCheck*")
    value = None
    for key in keys:
        value = lookup(str(tid), key) or lookup("fields", key)
        if value is not None:
            break
    if value is None:
        sys.exit("forms.ini has no field %s" % name)
    parts = (value.split("|") + ["", ""])[:3]
    kind = parts[0].strip()
    joins = kind.endswith("+")
    return kind.rstrip("+"), parts[1].strip(), parts[2].strip(), joins


def overheads(kind, heading, suffix):
    """Pixels a box's cell takes beside the box: (left, right, top)."""
    left = PAD_X + (text_width(heading) + GAP if heading and kind != "memotop" else 0)
    right = PAD_X + (GAP + text_width(suffix) if suffix else 0)
    top = PAD_Y + (TOP if kind in ("memotop", "amount") else 0)
    return left, right, top


# ---------------------------------------------------------------- layout DSL

class Layout:
    def __init__(self, tid, checkboxes):
        self.tid = tid
        self.captions = [c for c in checkboxes.split(",")]
        self.boxes = {}   # control -> [x, y, w, h]

    def tick_width(self, name):
        i = int(name[len("defCheck"):])
        return 16 + text_width(self.captions[i]) + 6

    def fixed_width(self, name, kind):
        if kind == "postcode":
            return 6 * POSTCODE_PITCH
        if kind == "amount":
            return 7 * AMOUNT_PITCH
        if kind == "tick":
            return self.tick_width(name)
        return None

    def cell(self, x, y, w, h, items):
        """Places the items (names or (name, box width)) in one cell, left to right."""
        specs = []
        for it in items:
            name, width = (it, None) if isinstance(it, str) else it
            kind, heading, suffix, joins = field(self.tid, name)
            if specs and not (joins or kind == "none"):
                sys.exit("%s cannot continue a cell on %d" % (name, self.tid))
            if not specs and joins:
                sys.exit("%s must not start a cell on %d" % (name, self.tid))
            if width is None:
                width = self.fixed_width(name, kind)
            left, right, top = overheads(kind, heading, suffix)
            specs.append([name, width, left, right, top])
        flexible = [s for s in specs if s[1] is None]
        if len(flexible) > 1:
            sys.exit("more than one flexible box in a cell on %d: %s" % (self.tid, items))
        used = sum(s[2] + s[3] + (s[1] or 0) for s in specs)
        if flexible:
            flexible[0][1] = w - used
        elif used > w:
            sys.exit("cell too narrow on %d: %s" % (self.tid, items))
        cx = x
        for name, width, left, right, top in specs:
            if width < MIN_BOX:
                sys.exit("box %s too small on %d" % (name, self.tid))
            box = [cx + left, y + top, width, h - top - PAD_Y]
            if name in self.boxes:
                sys.exit("%s laid out twice on %d" % (name, self.tid))
            self.boxes[name] = box
            cx += left + width + right

    def rows(self, x, y, width, rows):
        """Stacks rows of cells; a cell is (width or None for the rest, items)."""
        for h, cells in rows:
            fixed = sum(c[0] for c in cells if c[0] is not None)
            rest = [c for c in cells if c[0] is None]
            cx = x
            for cw, items in cells:
                if cw is None:
                    cw = (width - fixed) // len(rest)
                self.cell(cx, y, cw, h, items)
                cx += cw
            if cx != x + width and not rest:
                sys.exit("row at y=%d on %d is %d wide, not %d" % (y, self.tid, cx - x, width))
            y += h
        return y

    def place(self, name, x, y, w, h):
        self.boxes[name] = [x, y, w, h]

    def band(self, members):
        """The title band left of a group's cells, as formgen draws it."""
        rects = []
        for name in members:
            if name not in self.boxes:
                continue
            kind, heading, suffix, _ = field(self.tid, name)
            left, right, top = overheads(kind, heading, suffix)
            x, y, w, h = self.boxes[name]
            rects.append((x - left, y - top, x + w + right, y + h + PAD_Y))
        l = min(r[0] for r in rects)
        t = min(r[1] for r in rects)
        b = max(r[3] for r in rects)
        return (l - BAND, t, BAND, b - t)

    def marks(self):
        """The two pick marks at the foot of the sender and receiver bands."""
        for mark, group in (("shpHKR", "sender"), ("shpskr", "receiver")):
            bx, by, bw, bh = self.band(FORMS.get("bands", group).split(","))
            self.place(mark, bx + 2, by + bh - 21, 18, 18)


# ---------------------------------------------------------------- templates

TEMPLATES = []


def template(**kw):
    TEMPLATES.append(kw)
    return kw


def sf():
    t = template(id=1401, name="快递单(顺丰速运)", describe="顺丰速运", img="kdd_sf.jpg",
                 size=(780, 420), paper=(2300, 1270), hv=0, ord=1, default="默认",
                 checkboxes="寄付,到付,月结,保价")
    L = Layout(t["id"], t["checkboxes"])
    L.place("zdPJBH", 606, 36, 164, 18)
    L.place("zdZYYYQC", 214, 36, 168, 20)
    y = L.rows(28, 60, 444, [
        (26, [(290, ["zdHKR"]), (None, ["zdUserCode"])]),
        (26, [(140, ["zdHKRLXR"]), (150, ["zdhkrDH"]), (None, ["hkrHandset"])]),
        (26, [(112, ["zdHKRS"]), (112, ["zdHKRXS"]), (112, ["edtFJRTown"]), (None, ["edtCountryFrom"])]),
        (46, [(None, ["zdHkrDZ"])]),
        (26, [(140, ["zdHKRYB"]), (None, ["cbFromSite"])]),
    ])
    y = L.rows(28, y, 444, [
        (26, [(None, ["zdSKR"])]),
        (26, [(140, ["zdSKRLXR"]), (150, ["zdskrDH"]), (None, ["skrHandset"])]),
        (26, [(112, ["zdSKRS"]), (112, ["zdSKRXS"]), (112, ["edtSJRTown"]), (None, ["edtCountryDest"])]),
        (46, [(None, ["zdSkrDZ"])]),
        (26, [(140, ["zdSKRYB"]), (None, ["cbDestSite"])]),
    ])
    bottom = L.rows(6, y, 466, [(26, [(None, ["zdSign"])])])
    right = L.rows(472, 60, 302, [
        (56, [(None, ["zdWPNR"])]),
        (26, [(90, ["edtAmount"]), (106, ["edtWeight"]), (None, ["edtMoney"])]),
        (40, [(None, ["zdJEDX1"])]),
        (26, [(151, ["zdDef1"]), (None, ["zdDef2"])]),
        (26, [(None, ["defCheck0", "defCheck1", "defCheck2", "defCheck3"])]),
        (26, [(None, [("zdNian", 34), ("zdYue", 20), ("zdRi", 20), ("zdTime", 20), "SelDate"])]),
        (26, [(151, ["zdDef3"]), (None, ["zdDef4"])]),
        (26, [(None, ["zdDef5"])]),
    ])
    assert bottom == 386, bottom
    L.rows(472, right, 302, [(bottom - right, [(None, ["zdBz"])])])
    L.marks()
    return t, L


def sto():
    t = template(id=1402, name="快递单(申通快递)", describe="申通快递", img="kdd_sto.jpg",
                 size=(800, 420), paper=(2410, 1270), hv=0, ord=2, default="0",
                 checkboxes="寄付,到付,月结")
    L = Layout(t["id"], t["checkboxes"])
    L.place("zdPJBH", 626, 36, 164, 18)
    L.place("zdZYYYQC", 236, 36, 168, 20)
    y0 = 58
    y = L.rows(28, y0, 372, [
        (28, [(262, ["zdHKR"]), (None, ["cbFromSite"])]),
        (28, [(118, ["zdHKRLXR"]), (126, ["zdhkrDH"]), (None, ["hkrHandset"])]),
        (28, [(93, ["zdHKRS"]), (93, ["zdHKRXS"]), (93, ["edtFJRTown"]), (None, ["edtCountryFrom"])]),
        (48, [(None, ["zdHkrDZ"])]),
        (28, [(140, ["zdHKRYB"]), (None, ["zdUserCode"])]),
    ])
    L.rows(422, y0, 372, [
        (28, [(262, ["zdSKR"]), (None, ["cbDestSite"])]),
        (28, [(118, ["zdSKRLXR"]), (126, ["zdskrDH"]), (None, ["skrHandset"])]),
        (28, [(93, ["zdSKRS"]), (93, ["zdSKRXS"]), (93, ["edtSJRTown"]), (None, ["edtCountryDest"])]),
        (48, [(None, ["zdSkrDZ"])]),
        (28, [(140, ["zdSKRYB"]), (None, ["zdDef3"])]),
    ])
    y = L.rows(6, y, 788, [
        (28, [(318, ["zdWPNR"]), (100, ["edtAmount"]), (116, ["edtWeight"]), (116, ["edtMoney"]),
              (None, ["zdDef1"])]),
    ])
    L.rows(6, y, 318, [(48, [(None, ["zdJEDX1"])])])
    y = L.rows(324, y, 470, [
        (24, [(None, ["defCheck0", "defCheck1", "defCheck2"])]),
        (24, [(235, ["zdDef2"]), (None, ["zdDef4"])]),
    ])
    y = L.rows(6, y, 788, [
        (28, [(330, [("zdNian", 34), ("zdYue", 20), ("zdRi", 20), ("zdTime", 20), "SelDate"]),
              (250, ["zdSign"]), (None, ["zdDef5"])]),
        (386 - y - 28, [(None, ["zdBz"])]),
    ])
    L.marks()
    return t, L


def yto():
    t = template(id=1403, name="快递单(圆通速递)", describe="圆通速递", img="kdd_yto.jpg",
                 size=(760, 430), paper=(2300, 1300), hv=0, ord=3, default="0",
                 checkboxes="寄付,到付,保价,签回单")
    L = Layout(t["id"], t["checkboxes"])
    L.place("zdPJBH", 586, 38, 164, 18)
    L.place("zdZYYYQC", 208, 38, 168, 20)
    y = L.rows(28, 62, 446, [
        (26, [(150, ["zdHKRLXR"]), (148, ["zdhkrDH"]), (None, ["hkrHandset"])]),
        (26, [(316, ["zdHKR"]), (None, ["cbFromSite"])]),
        (46, [(None, ["zdHkrDZ"])]),
        (26, [(112, ["zdHKRS"]), (112, ["zdHKRXS"]), (112, ["edtFJRTown"]), (None, ["edtCountryFrom"])]),
        (26, [(140, ["zdHKRYB"]), (None, ["zdUserCode"])]),
    ])
    y = L.rows(28, y, 446, [
        (26, [(150, ["zdSKRLXR"]), (148, ["zdskrDH"]), (None, ["skrHandset"])]),
        (26, [(316, ["zdSKR"]), (None, ["cbDestSite"])]),
        (46, [(None, ["zdSkrDZ"])]),
        (26, [(112, ["zdSKRS"]), (112, ["zdSKRXS"]), (112, ["edtSJRTown"]), (None, ["edtCountryDest"])]),
        (26, [(140, ["zdSKRYB"]), (None, ["zdDef3"])]),
    ])
    bottom = L.rows(6, y, 468, [(32, [(234, ["zdDef2"]), (None, ["zdDef5"])])])
    right = L.rows(474, 62, 280, [
        (52, [(None, ["zdWPNR"])]),
        (26, [(130, ["edtAmount"]), (None, ["edtWeight"])]),
        (26, [(130, ["edtMoney"]), (None, ["zdDef1"])]),
        (26, [(None, ["defCheck0", "defCheck1", "defCheck2", "defCheck3"])]),
        (40, [(None, ["zdJEDX1"])]),
        (26, [(None, [("zdNian", 34), ("zdYue", 20), ("zdRi", 20), ("zdTime", 20), "SelDate"])]),
        (26, [(None, ["zdSign"])]),
        (26, [(None, ["zdDef4"])]),
    ])
    assert bottom == 394, bottom
    L.rows(474, right, 280, [(bottom - right, [(None, ["zdBz"])])])
    L.marks()
    return t, L


def ems():
    t = template(id=1404, name="快递单(EMS)", describe="EMS", img="kdd_ems.jpg",
                 size=(820, 450), paper=(2400, 1320), hv=1, ord=4, default="0",
                 checkboxes="标准快递,经济快递,代收货款,保价")
    L = Layout(t["id"], t["checkboxes"])
    L.place("zdPJBH", 646, 40, 164, 18)
    L.place("zdZYYYQC", 250, 40, 168, 20)
    y0 = 64
    y = L.rows(28, y0, 382, [
        (30, [(130, ["zdHKRLXR"]), (126, ["zdhkrDH"]), (None, ["hkrHandset"])]),
        (30, [(None, ["zdHKR"])]),
        (56, [(None, ["zdHkrDZ"])]),
        (30, [(96, ["zdHKRS"]), (96, ["zdHKRXS"]), (96, ["edtFJRTown"]), (None, ["edtCountryFrom"])]),
        (30, [(140, ["zdHKRYB"]), (136, ["zdUserCode"]), (None, ["cbFromSite"])]),
    ])
    L.rows(432, y0, 382, [
        (30, [(130, ["zdSKRLXR"]), (126, ["zdskrDH"]), (None, ["skrHandset"])]),
        (30, [(None, ["zdSKR"])]),
        (56, [(None, ["zdSkrDZ"])]),
        (30, [(96, ["zdSKRS"]), (96, ["zdSKRXS"]), (96, ["edtSJRTown"]), (None, ["edtCountryDest"])]),
        (30, [(140, ["zdSKRYB"]), (None, ["cbDestSite"])]),
    ])
    y = L.rows(6, y, 808, [
        (30, [(348, ["zdWPNR"]), (110, ["edtAmount"]), (120, ["edtWeight"]), (120, ["edtMoney"]),
              (None, ["zdDef1"])]),
        (30, [(348, ["defCheck0", "defCheck1", "defCheck2", "defCheck3"]), (None, ["zdJEDX1"])]),
        (30, [(348, [("zdNian", 34), ("zdYue", 20), ("zdRi", 20), ("zdTime", 20), "SelDate"]),
              (230, ["zdSign"]), (None, ["zdDef2"])]),
        (30, [(269, ["zdDef3"]), (269, ["zdDef4"]), (None, ["zdDef5"])]),
    ])
    L.rows(6, y, 808, [(412 - y, [(None, ["zdBz"])])])
    L.marks()
    return t, L


# ---------------------------------------------------------------- checks

def check(t, L):
    W, H = t["size"]
    names = INPUTS + ["defCheck%d" % i for i in range(len(L.captions))]
    missing = [n for n in names if n not in L.boxes]
    extra = [n for n in L.boxes if n not in names]
    if missing or extra:
        sys.exit("%d: missing %s, unknown %s" % (t["id"], missing, extra))
    rects = list(L.boxes.items())
    for i, (a, ra) in enumerate(rects):
        x, y, w, h = ra
        if x < 0 or y < 0 or x + w > W or y + h > H or w < 1 or h < 1:
            sys.exit("%d: %s %s outside %dx%d" % (t["id"], a, ra, W, H))
        for b, rb in rects[i + 1:]:
            if x < rb[0] + rb[2] and rb[0] < x + w and y < rb[1] + rb[3] and rb[1] < y + h:
                sys.exit("%d: %s %s overlaps %s %s" % (t["id"], a, ra, b, rb))


# ---------------------------------------------------------------- outputs

def q(s):
    return "'" + str(s).replace("'", "''") + "'"


PT = 3.528  # tenths of a millimetre per point
# The print engine moves every text right by two average character widths of
# its font (about 0.567 em for the Latin letters of the installed Song face);
# the stored positions take that back so the texts land in their boxes.
LEFT_COMPENSATION_EM = 2 * 0.567


def print_item(t, L, name, size, bold):
    """One ckControl row for the box of name: the box mapped onto the paper."""
    W, H = t["size"]
    sx, sy = t["paper"][0] / W, t["paper"][1] / H
    x, y, w, h = L.boxes[name]
    kind = field(t["id"], name)[0]
    em = size * PT
    fit, brk, bfs = "", "", 0
    ctl_y = round(y * sy + max(0.0, (h * sy - em) / 2))
    ctl_x = round((x + 3) * sx)
    if kind == "postcode" or kind == "amount":
        cells = 6 if kind == "postcode" else 7
        pitch = w / cells * sx
        fit = str(round(pitch))
        char = em / 2 if kind == "postcode" else em
        ctl_x = round(x * sx + (pitch - char) / 2)
    elif kind in ("memo", "memotop"):
        ctl_y = round((y + 2) * sy)
        brk = str(max(4, math.floor((w - 6) * sx / em)))
        bfs = size - 1
    elif kind == "tick":
        # the tick lands on the printed square at the box's left
        ctl_x = round((x + 1) * sx)
    ctl_x = max(0, ctl_x - round(LEFT_COMPENSATION_EM * em))
    return dict(x=ctl_x, y=ctl_y, font="宋体", size=size, bold=bold, fit=fit, brk=brk, bfs=bfs)


def sql_templates():
    out = ["-- Generated by data/forms/make_layouts.py from data/forms/forms.ini: edit those and",
           "-- run /usr/bin/python3 data/forms/make_layouts.py; do not edit by hand.",
           "-- The delivered waybill templates and their print items. Positions",
           "-- are tenths of a millimetre on the paper form; each item sits where its input",
           "-- box lies on the template picture (config/kdd<ID>.ini, Image/<ImgFile>).",
           ""]
    for t, L in LAID:
        W, H = t["size"]
        out.append("INSERT INTO CKTypeTable (CheckTypeID, TypeName, TypeDescribe, XMove, YMove, THeight, "
                   "TWidth, HVPrint, ImgFile, Visiable, CheckBoxs, ShowOrd, IsDefault) VALUES "
                   "(%d, %s, %s, 0, 0, %d, %d, %d, %s, '启用', %s, %d, %s);"
                   % (t["id"], q(t["name"]), q(t["describe"]), H, W, t["hv"], q(t["img"]),
                      q(t["checkboxes"]), t["ord"], q(t["default"])))
    for t, L in LAID:
        out.append("")
        out.append("-- %s: paper %g x %g mm, picture %d x %d pixels"
                   % (t["name"], t["paper"][0] / 10, t["paper"][1] / 10, *t["size"]))
        items = [(n, s, b, LABEL[n]) for n, s, b in PRINT_ITEMS]
        items += [("defCheck%d" % i, TICK_FONT, 0, LABEL["defCheck%d" % i])
                  for i in range(len(L.captions))]
        for order, (name, size, bold, label) in enumerate(items, 1):
            p = print_item(t, L, name, size, bold)
            out.append("INSERT INTO ckControl (CheckTypeID, CtlName, CtlCName, CtlX, CtlY, CtlFontName, "
                       "CtlFontSize, CtlFontColor, BreakFontSize, Bold, Italic, UnderLine, FitParam, "
                       "BreakNum, ShowOrd) VALUES (%d, %s, %s, %d, %d, %s, %d, '', %d, %d, 0, 0, %s, %s, %d);"
                       % (t["id"], q(name.upper()), q(label), p["x"], p["y"], q(p["font"]), p["size"],
                          p["bfs"], p["bold"], q(p["fit"]), q(p["brk"]), order))
    return "\n".join(out) + "\n"


def sql_namedict():
    out = ["-- Generated by data/forms/make_layouts.py; do not edit by hand.",
           "-- The labels design mode lists for the waybill inputs (kind 快递单), and the",
           "-- inputs the layout INI positions.", ""]
    for order, (name, label) in enumerate(LABELS, 1):
        out.append("INSERT INTO NameDict (CtlName, CtlLabel, CheckTypeName, ShowOrd) VALUES (%s, %s, '快递单', %d);"
                   % (q(name), q(label), order))
    return "\n".join(out) + "\n"


def layout_ini(t, L):
    names = INPUTS + ["defCheck%d" % i for i in range(len(L.captions))]
    lines = ["[view]"]
    for n in names:
        x, y, w, h = L.boxes[n]
        lines += ["%s.x=%d" % (n, x), "%s.y=%d" % (n, y), "%s.w=%d" % (n, w), "%s.h=%d" % (n, h), "%s.v=1" % n]
    lines.append("configItems=" + "".join(n + "," for n in names))
    lines += ["", "[config]", "WantPrintRQ=1", "ckDestSiteIsCity=1", "ckHandset2Phone=0", "ckPrintSign=0",
              "cbJEDXFormat=打印小写金额"]
    return "\r\n".join(lines) + "\r\n"


def write(path, text):
    full = os.path.join(ROOT, path)
    tmp = full + ".new"
    with open(tmp, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    os.replace(tmp, full)


LAID = [f() for f in (sf, sto, yto, ems)]
for t, L in LAID:
    check(t, L)

if __name__ == "__main__":
    write("data/sql/10_templates.sql", sql_templates())
    write("data/sql/11_namedict.sql", sql_namedict())
    for t, L in LAID:
        write("data/config/kdd%d.ini" % t["id"], layout_ini(t, L))
    print("wrote %d templates" % len(LAID))
