#!/usr/bin/env python3
"""Writes the small seed inputs of the fuzz targets into fuzz/corpus/<kind>/.

xls and mdb seeds are not written here (no writer for those formats); pass the shared fixture
folders as extra corpus folders instead.
"""
import os
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def out(kind, name, data):
    folder = os.path.join(HERE, "corpus", kind)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def zip_bytes(entries):
    import io
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(name, data)
    return buf.getvalue()


def csv_seeds():
    out("csv", "header", b'"Kat";"Nazev";Cena\r\n1;"a;b";12,5\r\n2;"x""y";1 234,5\r\n')
    out("csv", "cp1250", b"Kat;Nazev\n1;\x8e\x9dlu\x9dou\xe8k\xfd\n")
    out("csv", "bom", b"\xef\xbb\xbfA;B\n\"multi\nline\";2\n")


def xlsx_seeds():
    ns = ('xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
          'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    sheet = ('<worksheet %s><sheetData>'
             '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>Cena</t></is></c></row>'
             '<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2"><v>12.5</v></c><c r="C2" t="b"><v>1</v></c></row>'
             '<row r="4"><c r="A4" t="str"><f>A1</f><v>x</v></c><c r="B4" t="s"><v>2</v></c></row>'
             '</sheetData></worksheet>' % ns)
    shared = ('<sst %s><si><t>Kat</t></si><si><r><t>A</t></r><r><t>1</t></r><rPh><t>p</t></rPh></si>'
              '<si><t>1 234,5</t></si></sst>' % ns)
    entries = [
        ("_rels/.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                        '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rel),
        ("xl/workbook.xml", '<workbook %s><sheets><sheet name="List1" sheetId="1" r:id="rId1"/></sheets></workbook>' % ns),
        ("xl/_rels/workbook.xml.rels",
         '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
         '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
         '<Relationship Id="rId2" Type="%s/sharedStrings" Target="sharedStrings.xml"/></Relationships>' % (rel, rel)),
        ("xl/worksheets/sheet1.xml", sheet),
        ("xl/sharedStrings.xml", shared),
    ]
    out("xlsx", "mixed.xlsx", zip_bytes(entries))


def ods_seeds():
    content = (
        '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>'
        '<table:table table:name="L"><table:table-row><table:table-cell><text:p>Kat</text:p></table:table-cell>'
        '<table:table-cell><text:p>Cena</text:p></table:table-cell></table:table-row>'
        '<table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="float" office:value="5" '
        'table:number-columns-repeated="2"/><table:table-cell office:value-type="date" office:date-value="2024-01-15"/>'
        '<table:table-cell office:value-type="boolean" office:boolean-value="true"/></table:table-row>'
        '<table:table-row-group><table:table-row><table:table-cell><text:p>a<text:s text:c="3"/>b<text:tab/></text:p>'
        '<text:p>c</text:p></table:table-cell></table:table-row></table:table-row-group>'
        '</table:table></office:spreadsheet></office:body></office:document-content>')
    out("ods", "mixed.ods", zip_bytes([("mimetype", "application/vnd.oasis.opendocument.spreadsheet"),
                                        ("content.xml", content)]))


def dbf_seeds():
    fields = [(b"KAT", b"C", 10, 0), (b"CENA", b"N", 10, 2), (b"AKT", b"L", 1, 0), (b"DAT", b"D", 8, 0)]
    records = [(b" ", b"A1", b"12.50", b"T", b"20240115"), (b"*", b"B2", b"abc", b"F", b"20241301"),
               (b" ", b"\x8e\x9d", b"-1", b"?", b"        ")]
    record_len = 1 + sum(f[2] for f in fields)
    header_len = 32 + 32 * len(fields) + 1
    head = struct.pack("<BBBBIHH", 3, 124, 1, 15, len(records), header_len, record_len) + b"\0" * 17 + bytes([200]) + b"\0\0"
    desc = b"".join(name.ljust(11, b"\0") + t + b"\0" * 4 + bytes([w, d]) + b"\0" * 14 for name, t, w, d in fields)
    body = b"".join(r[0] + b"".join(v.ljust(f[2])[: f[2]] for v, f in zip(r[1:], fields)) for r in records)
    out("dbf", "mixed.dbf", head + desc + b"\r" + body + b"\x1a")


if __name__ == "__main__":
    csv_seeds()
    xlsx_seeds()
    ods_seeds()
    dbf_seeds()
