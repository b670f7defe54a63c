#!/usr/bin/python3
"""Peak memory of reading hostile spreadsheets: each file is small on disk
and huge when read naively. Makes the files in a scratch folder, runs
`kddprint-import FILE --match` on each under /usr/bin/time -v inside a
memory cap (so a reader without bounds fails instead of taking the
machine), and prints exit code, seconds and peak resident memory.

    bench/hostile_sheets.py EXE[,EXE2] [CAP_MB] [EXTRA_FILES...]

With two programs (say, before and after a change) each file is read by
both, one line each.
"""
import os
import resource
import subprocess
import sys
import tempfile
import zipfile

NS = ('xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
ODS_HEAD = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content '
            'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">'
            '<office:body><office:spreadsheet><table:table table:name="s">')
ODS_TAIL = '</table:table></office:spreadsheet></office:body></office:document-content>'


def xlsx(path, sheet_chunks, shared_chunks=None):
    """sheet_chunks/shared_chunks: iterables of bytes, streamed into the zip."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("[Content_Types].xml", "<Types/>")
        z.writestr("xl/workbook.xml", f'<workbook {NS}><sheets><sheet name="s" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>')
        for name, chunks in (("xl/worksheets/sheet1.xml", sheet_chunks), ("xl/sharedStrings.xml", shared_chunks)):
            if chunks is None:
                continue
            with z.open(name, "w", force_zip64=True) as f:
                for c in chunks:
                    f.write(c)


def repeat(piece, times, head=b"", tail=b""):
    yield head
    block = piece * max(1, (1 << 20) // len(piece))
    per = (1 << 20) // len(piece) or 1
    left = times
    while left >= per:
        yield block
        left -= per
    yield piece * left
    yield tail


def sheet(head, body, tail):
    return [f'<worksheet {NS}><sheetData>'.encode() + head] + list(body) + [tail + b'</sheetData></worksheet>']


def make(folder):
    files = {}
    gib = 1 << 30
    p = os.path.join(folder, "inline-1.2GiB.xlsx")
    xlsx(p, sheet(b'<row r="1"><c r="A1" t="inlineStr"><is><t>', repeat(b"x", int(1.2 * gib)), b'</t></is></c></row>'))
    files["one inline cell of 1.2 GiB"] = p
    p = os.path.join(folder, "blanks-1.5GiB.xlsx")
    xlsx(p, sheet(b'<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c></row>', repeat(b" ", int(1.5 * gib)), b''))
    files["a 1.5 GiB run of blanks"] = p
    p = os.path.join(folder, "sst-100M-empty.xlsx")
    xlsx(p, sheet(b'<row r="1"><c r="A1" t="s"><v>0</v></c></row>', [], b''),
         repeat(b"<si/>", 100_000_000, f'<sst {NS}>'.encode(), b"</sst>"))
    files["100 M empty shared strings"] = p
    p = os.path.join(folder, "sst-94M-letters.xlsx")
    xlsx(p, sheet(b'<row r="1"><c r="A1" t="s"><v>0</v></c></row>', [], b''),
         repeat(b"<si><t>a</t></si>", 94_000_000, f'<sst {NS}>'.encode(), b"</sst>"))
    files["94 M one-letter shared strings"] = p
    p = os.path.join(folder, "xfd-20000-rows.xlsx")
    xlsx(p, sheet(b'', (f'<row r="{r}"><c r="XFD{r}"><v>{r}</v></c></row>'.encode() for r in range(1, 20001)), b''))
    files["a cell in column XFD on 20,000 rows"] = p
    p = os.path.join(folder, "ods-repeated-xfd.ods")
    with zipfile.ZipFile(p, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", ODS_HEAD + '<table:table-row table:number-rows-repeated="1048575">'
                   '<table:table-cell table:number-columns-repeated="16383"/><table:table-cell office:value-type="string">'
                   '<text:p>x</text:p></table:table-cell></table:table-row>' + ODS_TAIL)
    files[".ods row with a cell in XFD repeated 1,048,575 times"] = p
    p = os.path.join(folder, "ods-text-s.ods")
    with zipfile.ZipFile(p, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", ODS_HEAD + '<table:table-row><table:table-cell office:value-type="string">'
                   '<text:p><text:s text:c="2000000000"/></text:p></table:table-cell></table:table-row>' + ODS_TAIL)
    files[".ods <text:s text:c=2000000000/>"] = p
    p = os.path.join(folder, "most-cells.ods")
    with zipfile.ZipFile(p, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", ODS_HEAD + '<table:table-row table:number-rows-repeated="1048576">'
                   '<table:table-cell office:value-type="string" table:number-columns-repeated="16384">'
                   '<text:p>xxxxxxxx</text:p></table:table-cell></table:table-row>' + ODS_TAIL)
    files[".ods asking for every cell of a sheet, 8 characters each"] = p
    p = os.path.join(folder, "wide.csv")
    with open(p, "wb") as f:
        line = b"a" + b"," * 16383 + b"z\n"
        for _ in range(20000):
            f.write(line)
    files[".csv with 16,384 columns on 20,000 lines"] = p
    return files


def run(exe, path, cap_mb):
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (cap_mb << 20, cap_mb << 20))
    r = subprocess.run(["/usr/bin/time", "-v", exe, path, "--match"], capture_output=True, text=True,
                       preexec_fn=limit, timeout=1800)
    peak = next((l.split(":")[1].strip() for l in r.stderr.splitlines() if "Maximum resident" in l), "?")
    wall = next((l.split("):")[1].strip() for l in r.stderr.splitlines() if "Elapsed (wall" in l), "?")
    tail = [l for l in r.stderr.splitlines() if l.startswith("kddprint-import") or "terminate" in l or "signal" in l.lower()]
    return r.returncode, wall, int(peak) // 1024 if peak.isdigit() else peak, (tail[0] if tail else "")[:110]


def main():
    exes = sys.argv[1].split(",")
    cap = int(sys.argv[2]) if len(sys.argv) > 2 else 3072
    extra = sys.argv[3:]
    with tempfile.TemporaryDirectory() as folder:
        files = make(folder)
        for path in extra:
            files[os.path.basename(path)] = path
        print(f"{'file':58} {'size':>9} {'prog':>4} {'exit':>5} {'wall':>8} {'peak MB':>8}  message")
        for what, path in files.items():
            for n, exe in enumerate(exes, start=1):
                rc, wall, peak, message = run(exe, path, cap)
                print(f"{what:58} {os.path.getsize(path):>9} {n:>4} {rc:>5} {wall:>8} {peak:>8}  {message}", flush=True)


if __name__ == "__main__":
    main()
