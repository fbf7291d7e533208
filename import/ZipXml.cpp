/*
 * Wraps libzip so XML parts of a zip package can be read as a stream. ZipPackage owns the archive
 * handle. A ZipXmlStream borrows a package, opens one entry, and feeds QXmlStreamReader up to 64
 * KiB at a time whenever the parser runs out of data. The size limit is one process-wide value,
 * checked against the bytes unpacked so far, so an oversized part fails part-way through. A stream
 * uses its package's handle and must not outlive it.
 */
#include "import/ZipXml.h"

#include <QFile>
#include <zip.h>

namespace import {

namespace {
constexpr qint64 kDefaultEntryLimit = qint64(1) << 30;  // 1 GiB
// This one value is shared by every package and stream in the process; setEntryLimit() changes it
// for all of them.
qint64 g_entryLimit = kDefaultEntryLimit;
}

qint64 ZipPackage::entryLimit()
{
    return g_entryLimit;
}

void ZipPackage::setEntryLimit(qint64 bytes)
{
    // Zero or a negative value restores the 1 GiB default.
    g_entryLimit = bytes > 0 ? bytes : kDefaultEntryLimit;
}

ZipPackage::~ZipPackage()
{
    close();
}

bool ZipPackage::open(const QString &path)
{
    close();
    m_path = path;
    int err = 0;
    // The package is opened with consistency checks first; one that fails them is tried again
    // without the checks.
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!m_zip)
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    return m_zip != nullptr;
}

void ZipPackage::close()
{
    // zip_discard closes the archive without writing anything back.
    if (m_zip)
        zip_discard(m_zip);
    m_zip = nullptr;
}

bool ZipPackage::contains(const QString &entry) const
{
    return m_zip && zip_name_locate(m_zip, entry.toUtf8().constData(), 0) >= 0;
}

ZipXmlStream::~ZipXmlStream()
{
    close();
}

void ZipXmlStream::close()
{
    if (m_file)
        zip_fclose(m_file);
    m_file = nullptr;
}

bool ZipXmlStream::open(const QString &entry)
{
    close();
    m_entry = entry;
    // Resetting the parser, counters and flags lets one stream object read several entries in
    // turn.
    m_xml.clear();
    m_read = 0;
    m_eof = false;
    m_done = false;
    m_error.clear();
    if (m_package.handle())
        m_file = zip_fopen(m_package.handle(), entry.toUtf8().constData(), 0);
    if (!m_file) {
        m_error = QStringLiteral("V souboru \"%1\" chybí část \"%2\".").arg(m_package.path(), entry);
        // With m_done set, every later readNext() returns Invalid and leaves this error in place.
        m_done = true;
        return false;
    }
    return true;
}

bool ZipXmlStream::feed()
{
    if (m_eof || !m_file)
        return false;
    char buffer[65536];
    const zip_int64_t n = zip_fread(m_file, buffer, sizeof buffer);
    if (n < 0) {
        m_error = QStringLiteral("Část \"%1\" souboru \"%2\" je poškozená.").arg(m_entry, m_package.path());
        return false;
    }
    // A zero-byte read means the entry is exhausted. XML that stops short then ends as a
    // premature-end parse error.
    if (n == 0) {
        m_eof = true;
        return false;
    }
    m_read += n;
    // The limit applies to the running total. With a 1 MiB limit, the read that takes the total
    // past 1048576 bytes fails.
    if (m_read > ZipPackage::entryLimit()) {
        m_error = QStringLiteral("Část \"%1\" souboru \"%2\" je po rozbalení větší než %3 MB; soubor nelze načíst.")
                      .arg(m_entry, m_package.path())
                      .arg(ZipPackage::entryLimit() / (1024 * 1024));
        return false;
    }
    m_xml.addData(QByteArray(buffer, static_cast<qsizetype>(n)));
    return true;
}

QXmlStreamReader::TokenType ZipXmlStream::readNext()
{
    if (m_done)
        return QXmlStreamReader::Invalid;
    for (;;) {
        const QXmlStreamReader::TokenType t = m_xml.readNext();
        if (t != QXmlStreamReader::Invalid) {
            if (t == QXmlStreamReader::EndDocument)
                m_done = true;
            return t;
        }
        // QXmlStreamReader reports running out of data as a premature end, and only then is
        // another chunk fed and the token retried. Any other error, or a failed feed, ends the
        // stream. An error message already set by feed() is kept.
        if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && feed())
            continue;
        if (m_error.isEmpty())
            m_error = QStringLiteral("Část \"%1\" souboru \"%2\" není platné XML: %3")
                          .arg(m_entry, m_package.path(), m_xml.errorString());
        m_done = true;
        return QXmlStreamReader::Invalid;
    }
}

QString ZipXmlStream::readElementText()
{
    QString text;
    int depth = 1;
    while (depth > 0) {
        switch (readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Text is capped: once it holds 2^24 characters, later chunks are dropped, though the
            // element is still read to its end.
            if (text.size() < (1 << 24))
                text += m_xml.text();
            break;
        case QXmlStreamReader::Invalid:
            return text;
        default:
            break;
        }
    }
    return text;
}

// Counts nesting from the current start element and returns after its matching end tag, or at the
// first Invalid.
void ZipXmlStream::skipElement()
{
    int depth = 1;
    while (depth > 0) {
        switch (readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Invalid:
            return;
        default:
            break;
        }
    }
}

} // namespace import
