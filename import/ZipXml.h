#pragma once
#include <QString>
#include <QXmlStreamReader>

struct zip;
struct zip_file;

namespace import {

// A zip package (.xlsx, .ods) opened read-only; entries are looked up by their exact name and
// never written anywhere.
class ZipPackage
{
public:
    ZipPackage() = default;
    ~ZipPackage();
    ZipPackage(const ZipPackage &) = delete;
    ZipPackage &operator=(const ZipPackage &) = delete;
    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_zip != nullptr; }
    bool contains(const QString &entry) const;
    zip *handle() const { return m_zip; }
    QString path() const { return m_path; }

    // Uncompressed bytes read from one entry at most; a package past it is refused, so that a
    // small file cannot unpack into gigabytes (a zip bomb). Tests lower it.
    static qint64 entryLimit();
    static void setEntryLimit(qint64 bytes);  // 0 restores the default

private:
    zip *m_zip = nullptr;
    QString m_path;
};

// Pull parser over one entry of a package, fed in chunks as it reads, so that a large sheet never
// sits in memory whole.
class ZipXmlStream
{
public:
    explicit ZipXmlStream(const ZipPackage &package) : m_package(package) {}
    ~ZipXmlStream();
    ZipXmlStream(const ZipXmlStream &) = delete;
    ZipXmlStream &operator=(const ZipXmlStream &) = delete;
    bool open(const QString &entry);
    void close();
    // The next token; feeds more of the entry whenever the parser runs dry. Invalid on an error
    // (see error()) and at the end of the document.
    QXmlStreamReader::TokenType readNext();
    QXmlStreamReader &xml() { return m_xml; }
    // Text of the current element up to its end (reads past it), nested elements' text included.
    QString readElementText();
    // Skips the current element with everything in it.
    void skipElement();
    bool atEnd() const { return m_done; }
    // Czech text of what went wrong; empty when the entry was read well so far.
    QString error() const { return m_error; }

private:
    bool feed();

    const ZipPackage &m_package;
    zip_file *m_file = nullptr;
    QString m_entry;
    QXmlStreamReader m_xml;
    qint64 m_read = 0;
    bool m_eof = false;
    bool m_done = false;
    QString m_error;
};

} // namespace import
