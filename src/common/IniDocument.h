#pragma once
// One INI file ("[section]", then "key=value" lines) in memory, in file order, so that writing
// keeps what this version does not know. Read as UTF-8 (with or without BOM), UTF-16 with its
// BOM, or GBK as an ANSI editor saves it; CR LF, LF and lone CR all end a line; a byte-order mark
// at the start of a later line (two files joined) is an encoding mark, not text. Written as UTF-8.
// Values are read trimmed. A value that would not read back as written (a line break or other
// control character inside it, a leading double quote) is written quoted with backslash escapes;
// every other value is written as it is, so a file stays readable and editable as typed.
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

class IniDocument
{
  public:
    void parse(const QByteArray &bytes);

    // Section and key names compare without regard to case.
    bool value(const QString &section, const QString &key, QString *out) const;
    // Replaces the key's value, or adds the key after the section's last key (adding the section
    // at the end when it is missing).
    void setValue(const QString &section, const QString &key, const QString &v);
    // Every key line's section and key, in file order.
    std::vector<std::pair<QString, QString>> keys() const;

    // The file: UTF-8 without BOM, each line ended by LF (CR LF on Windows).
    QByteArray bytes() const;

  private:
    struct Line {
        QString section; // section the line belongs to
        QString key;     // empty for section headers, comments and blank lines
        QString text;    // the value of a key line, else the line as read
    };
    std::vector<Line> m_lines;
};

// The value as written after "key=" (trimmed; quoted and escaped only when it must be), and back.
QString IniValueText(const QString &value);
QString IniValueOfText(const QString &text);
