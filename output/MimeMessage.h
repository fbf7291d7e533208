#pragma once

// An e-mail message as it travels over SMTP: headers, a plain-text part and the attachments as a
// MIME multipart message with CRLF line ends.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace output {

struct MimeAttachment
{
    QString fileName;       // shown to the recipient; no folder
    QByteArray contentType; // e.g. "application/pdf"
    QByteArray data;
};

struct MimeMail
{
    QString fromName;     // display name of the sender, may be empty
    QString from;         // addresses as SmtpAddress gives them
    QString to;
    QString subject;
    QString body;         // plain text, any line ends
    QList<MimeAttachment> attachments;
    QDateTime date;       // the Date header
    QByteArray boundary;  // empty: a random one
    QByteArray messageId; // without angle brackets; empty: a random one
};

// The whole message, CRLF everywhere, not yet dot-stuffed.
QByteArray buildMimeMessage(const MimeMail &mail);

// A header value: as it is when it is printable ASCII, else RFC 2047 encoded words (UTF-8,
// base64), folded. Line breaks never survive into a header.
QByteArray encodeHeaderText(const QString &text);

// Text in quoted-printable with CRLF hard line ends and soft breaks before 76 characters.
QByteArray quotedPrintable(const QString &text);

// Base64 in lines of 76 characters, each ending in CRLF.
QByteArray base64Lines(const QByteArray &data);

// The message as the DATA command sends it: every line that begins with "." gets one more, the
// last line is ended, and the terminating "." line follows.
QByteArray dotStuffed(const QByteArray &message);

// The MIME type of a file by its name (application/octet-stream when unknown).
QByteArray contentTypeFor(const QString &fileName);

} // namespace output
