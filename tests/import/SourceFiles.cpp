/*
 * Writes small source files for the import tests: any list of named byte buffers packed into a
 * zip, and built on that an .xlsx workbook and an .ods spreadsheet, plus a dBase table through
 * shapelib. writeXlsx and writeOds only assemble XML text and pass the finished entry list to
 * writeZip, which owns the archive handling. writeDbf writes the table with shapelib and then
 * reopens the closed file to patch one header byte, so the close must come before that patch.
 */
#include "SourceFiles.h"

#include <QFile>
#include <shapefil.h>
#include <zip.h>

namespace sourcefiles {

bool writeZip(const QString &path, const Entries &entries)
{
    // Any earlier file is deleted first, so a failed write never leaves an old fixture behind to
    // be read.
    QFile::remove(path);
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    QList<QByteArray> keep;  // libzip reads the buffers at close
    for (const auto &[name, data] : entries) {
        keep.append(data);
        // The last argument 0 tells libzip not to free the buffer; the bytes stay owned by keep
        // until zip_close has read them.
        zip_source_t *src = zip_source_buffer(z, keep.last().constData(), keep.last().size(), 0);
        // ZIP_FL_OVERWRITE makes a repeated entry name replace the earlier entry instead of
        // failing.
        if (!src || zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE) < 0) {
            // A source that zip_file_add did not take is still ours to free; zip_discard then
            // drops the archive without writing it.
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

bool writeXlsx(const QString &path, const QList<QPair<QString, QByteArray>> &sheets, const QByteArray &sharedItems)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + ns + "><sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    Entries entries;
    entries.append({QStringLiteral("_rels/.rels"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                    "Target=\"xl/workbook.xml\"/></Relationships>"});
    // Sheet i gets the number i + 1 for its sheetId, its relationship ID and its part name, so the
    // second sheet becomes sheetId 2, rId2 and worksheets/sheet2.xml.
    for (int i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        QByteArray name = sheets[i].first.toUtf8();
        // The ampersand is escaped first, so the entities added for quotes and angle brackets are
        // not escaped again.
        name.replace("&", "&amp;").replace("\"", "&quot;").replace("<", "&lt;");
        workbook += "<sheet name=\"" + name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" + n + ".xml\"/>";
        entries.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + ns + "><sheetData>" + sheets[i].second
                            + "</sheetData></worksheet>"});
    }
    workbook += "</sheets></workbook>";
    if (!sharedItems.isEmpty()) {
        // The shared-strings relationship has the ID rIdS, which cannot clash with the numbered
        // sheet IDs.
        rels += "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                "Target=\"sharedStrings.xml\"/>";
        entries.append({QStringLiteral("xl/sharedStrings.xml"),
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst " + ns + ">" + sharedItems + "</sst>"});
    }
    rels += "</Relationships>";
    // The workbook and its relationships are added last because they are complete only once every
    // sheet has been appended.
    entries.append({QStringLiteral("xl/workbook.xml"), workbook});
    entries.append({QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
    return writeZip(path, entries);
}

bool writeOds(const QString &path, const QByteArray &tables)
{
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
        "<office:body><office:spreadsheet>" + tables + "</office:spreadsheet></office:body></office:document-content>";
    // The mimetype entry goes first, ahead of content.xml.
    return writeZip(path, {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                           {QStringLiteral("content.xml"), content}});
}

bool writeDbf(const QString &path, int languageDriver, const QList<DbfField> &fields, const QList<QList<QByteArray>> &records,
              const QList<int> &deleted)
{
    QFile::remove(path);
    DBFHandle h = DBFCreate(QFile::encodeName(path).constData());
    if (!h)
        return false;
    for (const DbfField &f : fields)
        DBFAddNativeFieldType(h, f.name.constData(), f.type, f.width, f.decimals);
    for (int r = 0; r < records.size(); ++r) {
        // Values beyond the number of fields are ignored. Each value is written as raw bytes with
        // no conversion, so callers pass text already encoded and padded as the field needs.
        for (int c = 0; c < fields.size() && c < records[r].size(); ++c)
            DBFWriteAttributeDirectly(h, r, c, const_cast<char *>(records[r][c].constData()));
        if (deleted.contains(r))
            DBFMarkRecordDeleted(h, r, 1);
    }
    DBFClose(h);
    // The language driver byte sits at offset 29 of the header.
    QFile f(path);
    // If the reopen or the seek fails, the table stays on disk without its language driver byte
    // and the call reports false.
    if (!f.open(QIODevice::ReadWrite) || !f.seek(29))
        return false;
    // Only the low 8 bits of languageDriver are written.
    const char byte = static_cast<char>(languageDriver);
    return f.write(&byte, 1) == 1;
}

} // namespace sourcefiles
