#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// A small INI reader/writer for Run.ini, index.rpo and backup descriptions.
// Keeps the order of sections and keys and every comment or foreign line as it was; section and
// key names compare without regard to case; backslashes are literal (C:\Data\novy stays so).
// Reads UTF-8, or windows-1250 when the file is not valid UTF-8; writes back in the same encoding.
class IniFile
{
public:
    bool load(const QString &path);   // false when the file cannot be read (a missing file is empty)
    bool save(const QString &path) const;  // false when it cannot be written, or is marked read-only
    void parse(const QByteArray &data);
    QByteArray serialize() const;

    QString value(const QString &section, const QString &key, const QString &def = {}) const;
    bool contains(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);

    // Booleans: any non-zero integer is true; written as 1 and 0.
    bool boolValue(const QString &section, const QString &key, bool def) const;
    void setBool(const QString &section, const QString &key, bool value);
    int intValue(const QString &section, const QString &key, int def) const;

    QStringList keys(const QString &section) const;
    bool isWindows1250() const { return m_cp1250; }

    static QString decodeWindows1250(const QByteArray &data);
    static QByteArray encodeWindows1250(const QString &text);
    // UTF-8 when valid, otherwise windows-1250.
    static QString decodeText(const QByteArray &data, bool *wasCp1250 = nullptr);

private:
    struct Line {
        QString raw;      // the line as read (comments, blanks, section headers)
        QString section;  // section this line belongs to
        QString key;      // non-empty for key=value lines
        QString value;
    };
    int findKey(const QString &section, const QString &key) const;
    std::vector<Line> m_lines;
    bool m_cp1250 = false;
};
