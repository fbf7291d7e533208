/*
 * Builds an SMTP-ready multipart/mixed message as bytes. buildMimeMessage writes the headers, one
 * quoted-printable text part and one base64 part per attachment, using the header helpers for
 * dates, addresses and file names. dotStuffed is a separate last step for the DATA command and is
 * not applied inside buildMimeMessage. Every line end is CRLF, and no generated line is meant to
 * exceed 78 characters.
 */
#include "output/MimeMessage.h"

#include <QLocale>
#include <QMimeDatabase>
#include <QUuid>

#include <algorithm>

namespace output {

namespace {

const QByteArray kCrlf = QByteArrayLiteral("\r\n");

bool printableAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

QByteArray randomToken() { return QUuid::createUuid().toByteArray(QUuid::Id128); }

// "Sun, 13 Dec 2026 11:00:00 +0100" whatever the user's language.
QByteArray rfc2822Date(const QDateTime &when)
{
    const QDateTime t = when.isValid() ? when : QDateTime::currentDateTime();
    // The offset is in minutes. For example, +3600 seconds gives "+0100" and -19800 seconds gives
    // "-0530"; a zero offset is written "+0000".
    const int offset = t.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps the day and month names in English whatever language the user runs.
    return (QLocale::c().toString(t, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

// A file name parameter: plain when it is simple ASCII. Otherwise "name" gets encoded words
// (what older mail programs read) and "filename" the RFC 2231 form in continuations short enough
// for the line limit (what current ones read in preference).
QByteArray fileNameParameter(const QByteArray &name, const QString &fileName)
{
    QString safe = fileName;
    // Quotes and backslashes are replaced rather than escaped, so the quoted value can never end
    // early.
    safe.replace(QLatin1Char('"'), QLatin1Char('\'')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (printableAscii(safe) && safe.size() <= 70)
        return name + QByteArrayLiteral("=\"") + safe.toLatin1() + '"';
    if (name != "filename")
        return name + QByteArrayLiteral("=\"") + encodeHeaderText(safe) + '"';
    const QByteArray encoded = fileName.toUtf8().toPercentEncoding();
    QByteArray out;
    int part = 0;
    for (qsizetype i = 0; i < encoded.size(); ++part) {
        // Slices are 60 percent-encoded bytes. If a slice would end inside an escape, it is
        // shortened so that "%XX" stays whole; a '%' at index end-1 moves end back by one, at
        // end-2 back by two.
        qsizetype end = std::min(encoded.size(), i + 60);
        // Never split an escape "%XX".
        if (end < encoded.size() && encoded[end - 1] == '%')
            end -= 1;
        else if (end < encoded.size() && end >= 2 && encoded[end - 2] == '%')
            end -= 2;
        if (!out.isEmpty())
            out += ";\r\n ";
        // Only part 0 carries the UTF-8'' charset prefix, which RFC 2231 requires on the first
        // continuation only.
        out += name + '*' + QByteArray::number(part) + "*=" + (part == 0 ? QByteArrayLiteral("UTF-8''") : QByteArray())
               + encoded.mid(i, end - i);
        i = end;
    }
    return out;
}

QByteArray addressHeader(const QString &name, const QString &address)
{
    const QByteArray bracketed = '<' + address.toUtf8() + '>';
    if (name.trimmed().isEmpty())
        return bracketed;
    QString simple = name.simplified();
    // Plain ASCII names are quoted; anything else is an encoded word.
    if (printableAscii(simple)) {
        // Inside the quotes, backslashes and double quotes are escaped with a backslash.
        simple.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return '"' + simple.toLatin1() + "\" " + bracketed;
    }
    return encodeHeaderText(simple) + ' ' + bracketed;
}

} // namespace

QByteArray encodeHeaderText(const QString &text)
{
    const QString line = QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Printable ASCII up to 900 characters is returned unencoded; anything else is encoded even
    // when short.
    if (printableAscii(line) && line.size() <= 900)
        return line.toLatin1();
    // Words of at most 45 bytes of UTF-8 (60 of base64), never splitting a character.
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        QString ch(line.at(i));
        // A surrogate pair is taken as one character, so a 4-byte UTF-8 sequence never straddles
        // two words.
        if (line.at(i).isHighSurrogate() && i + 1 < line.size())
            ch += line.at(++i);
        const QByteArray bytes = ch.toUtf8();
        // A limit of 45 bytes gives 60 base64 characters, or 72 with "=?UTF-8?B?" and "?=", which
        // keeps each folded line under 78.
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
    }
    flush();
    return out;
}

QByteArray quotedPrintable(const QString &text)
{
    QString normal = text;
    // CR LF and lone CR are first turned into LF, so each split piece is one logical line, later
    // rejoined with CRLF.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QList<QByteArray> lines = normal.toUtf8().split('\n');
    QByteArray out;
    static const char hex[] = "0123456789ABCDEF";
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray &line = lines[n];
        QByteArray encoded;
        int column = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const uchar b = uchar(line[i]);
            const bool last = i == line.size() - 1;
            QByteArray piece;
            // Blanks are kept except at the end of a line, where transport may strip them.
            if ((b >= 33 && b <= 126 && b != '=') || ((b == ' ' || b == '\t') && !last))
                piece = QByteArray(1, char(b));
            else
                piece = QByteArray{"="} + hex[b >> 4] + hex[b & 15];
            // 75 plus the soft-break '=' keeps encoded lines at most 76 characters. A "=XX" escape
            // is never split, because a whole piece is moved to the next line.
            if (column + piece.size() > 75) {
                encoded += "=\r\n";
                column = 0;
            }
            encoded += piece;
            column += int(piece.size());
        }
        out += encoded;
        if (n < lines.size() - 1)
            out += kCrlf;
    }
    return out;
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / 76 * 2 + 2);
    // Empty data produces no lines at all; otherwise every line, including a short last one, ends
    // in CRLF.
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + kCrlf;
    return out;
}

QByteArray dotStuffed(const QByteArray &message)
{
    QByteArray out;
    out.reserve(message.size() + message.size() / 50 + 8);
    bool lineStart = true;
    for (qsizetype i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (lineStart && c == '.')
            out += '.';
        out += c;
        // A line starts after each '\n', so the first byte of the message also counts as a line
        // start.
        lineStart = c == '\n';
    }
    // A message from buildMimeMessage already ends in CRLF; other input gets one, so the "."
    // terminator stands on its own line.
    if (!out.endsWith(kCrlf))
        out += kCrlf;
    out += QByteArrayLiteral(".\r\n");
    return out;
}

QByteArray contentTypeFor(const QString &fileName)
{
    static const QMimeDatabase db;
    // Matching is by extension only, not by file contents. The zero-size type is treated as
    // unknown too.
    const QMimeType type = db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    const QString name = type.isValid() ? type.name() : QString();
    if (name.isEmpty() || name == QLatin1String("application/x-zerosize"))
        return QByteArrayLiteral("application/octet-stream");
    return name.toLatin1();
}

QByteArray buildMimeMessage(const MimeMail &mail)
{
    const QByteArray boundary = mail.boundary.isEmpty() ? QByteArrayLiteral("=_kvindal_") + randomToken() : mail.boundary;
    // The domain part of Message-ID comes from the sender address, falling back to localhost when
    // it is empty.
    QByteArray domain = mail.from.section(QLatin1Char('@'), -1).toLatin1();
    if (domain.isEmpty())
        domain = QByteArrayLiteral("localhost");
    const QByteArray messageId = mail.messageId.isEmpty() ? randomToken() + '@' + domain : mail.messageId;

    QByteArray m;
    m += "Date: " + rfc2822Date(mail.date) + kCrlf;
    m += "From: " + addressHeader(mail.fromName, mail.from) + kCrlf;
    m += "To: <" + mail.to.toUtf8() + '>' + kCrlf;
    m += "Subject: " + encodeHeaderText(mail.subject) + kCrlf;
    m += "Message-ID: <" + messageId + '>' + kCrlf;
    m += "MIME-Version: 1.0" + kCrlf;
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + kCrlf;
    m += kCrlf;
    m += "This is a multi-part message in MIME format." + kCrlf;

    m += "--" + boundary + kCrlf;
    m += "Content-Type: text/plain; charset=UTF-8" + kCrlf;
    m += "Content-Transfer-Encoding: quoted-printable" + kCrlf;
    m += kCrlf;
    // The appended CRLF ends the last body line before the next boundary, because quotedPrintable
    // adds no final line end.
    m += quotedPrintable(mail.body) + kCrlf;

    for (const MimeAttachment &a : mail.attachments) {
        m += "--" + boundary + kCrlf;
        m += "Content-Type: " + (a.contentType.isEmpty() ? QByteArrayLiteral("application/octet-stream") : a.contentType)
             + "; " + fileNameParameter("name", a.fileName) + kCrlf;
        m += "Content-Transfer-Encoding: base64" + kCrlf;
        // Both the Content-Type name and the Disposition filename are written, each in its own
        // encoding, for readers that look at either one.
        m += "Content-Disposition: attachment; " + fileNameParameter("filename", a.fileName) + kCrlf;
        m += kCrlf;
        m += base64Lines(a.data);
    }
    m += "--" + boundary + "--" + kCrlf;
    return m;
}

} // namespace output
