/*
 * Parses INI bytes into an ordered list of lines and writes that list back as UTF-8. Parsing
 * decodes the bytes, splits them into lines and tags each with the section in force; headers,
 * comments, blank lines and anything without a key keep their raw text under an empty key, while
 * key lines hold the unquoted value. Lookups and changes scan this one list from the top, and
 * quoting is applied only on output, so the list holds plain values.
 */
#include "common/IniDocument.h"

#include "common/Error.h"
#include "common/TextFile.h"

#include <QStringDecoder>
#include <QStringList>

namespace
{

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The text is filled in even when the result is false. Stateless makes a sequence cut off at the
// end of the bytes an error.
bool strictUtf8(const QByteArray &bytes, QString *text)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    *text = utf8.decode(bytes);
    return !utf8.hasError();
}

// A file neither UTF-8 nor GBK as a whole (a GBK line added to a UTF-8 file): each line on its
// own. Line ends are the same bytes in both encodings and never part of a GBK character.
QString decodeLineByLine(const QByteArray &bytes)
{
    QString text;
    qsizetype start = 0;
    // The index runs one past the last byte so that a final line without an end is decoded too;
    // the byte that ended a line is copied through, which keeps CR LF intact for splitLines.
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes.at(i) != '\n' && bytes.at(i) != '\r')
            continue;
        const QByteArray line = bytes.mid(start, i - start);
        QString decoded;
        if (!strictUtf8(line, &decoded)) {
            try {
                decoded = FromGbk(line);
            } catch (const RlError &) {
                decoded = QString::fromUtf8(line); // neither: replacement characters, not nothing
            }
        }
        text += decoded;
        if (i < bytes.size())
            text += QChar::fromLatin1(bytes.at(i));
        start = i + 1;
    }
    return text;
}

// UTF-8 when the bytes are valid UTF-8 (this program writes nothing else), else GBK, else each
// line as it decodes.
QString decodeIni(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        try {
            return DecodeTextBytes(bytes).lines.join(QLatin1Char('\n'));
        } catch (const RlError &) {
        }
    }
    QString text;
    if (strictUtf8(bytes, &text))
        return text;
    try {
        return FromGbk(bytes);
    } catch (const RlError &) {
        return decodeLineByLine(bytes);
    }
}

// An end closes a line rather than opening a new one: "a\r\n\nb\n" gives "a", "" and "b", with no
// empty line after the last end.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            lines << text.mid(start, i - start);
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

constexpr char16_t kBom = 0xFEFF;

// White space and byte-order marks off both ends: a mark left inside a name or value by joined
// files is no part of it.
QString iniTrimmed(const QString &s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && (s.at(a).isSpace() || s.at(a) == kBom))
        ++a;
    while (b > a && (s.at(b - 1).isSpace() || s.at(b - 1) == kBom))
        --b;
    return s.mid(a, b - a);
}

// Control characters could break the line, and a leading quote could make IniValueOfText unescape
// the text. Backslashes and quotes further in need none of this, so C:\new goes out as it is.
bool needsQuoting(const QString &v)
{
    if (v.startsWith(QLatin1Char('"')))
        return true;
    for (const QChar c : v)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

QString quotedValue(const QString &value);

} // namespace

QString IniValueText(const QString &text)
{
    const QString value = iniTrimmed(text);
    return needsQuoting(value) ? quotedValue(value) : value;
}

namespace
{
QString quotedValue(const QString &value)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\x") +
                       QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}
} // namespace

QString IniValueOfText(const QString &text)
{
    const QString t = iniTrimmed(text);
    if (t.size() < 2 || !t.startsWith(QLatin1Char('"')) || !t.endsWith(QLatin1Char('"')))
        return t;
    // Only a text this writer could have made is unquoted; anything else is taken as typed.
    QString out;
    const qsizetype end = t.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        const QChar c = t.at(i);
        // A bare quote inside means typed text: "a" or "b" comes back whole, quotes included.
        if (c == QLatin1Char('"'))
            return t;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // A backslash just before the closing quote has nothing to escape, so "C:\" is returned as
        // typed.
        if (++i >= end)
            return t;
        switch (t.at(i).unicode()) {
        case '\\':
            out += QLatin1Char('\\');
            break;
        case '"':
            out += QLatin1Char('"');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'x': {
            const auto hex = [](QChar h) {
                return (h >= u'0' && h <= u'9') || (h.toLower() >= u'a' && h.toLower() <= u'f');
            };
            // Both digits must lie before the closing quote: in "\x1" the end is index 4 and i is
            // 2, so i + 2 reaches it and the text is kept as typed.
            if (i + 2 >= end || !hex(t.at(i + 1)) || !hex(t.at(i + 2)))
                return t;
            out += QChar(char16_t(t.mid(i + 1, 2).toUInt(nullptr, 16)));
            i += 2;
            break;
        }
        default:
            return t;
        }
    }
    return iniTrimmed(out); // values are kept trimmed, quoted or not
}

std::vector<std::pair<QString, QString>> IniDocument::keys() const
{
    std::vector<std::pair<QString, QString>> out;
    for (const Line &l : m_lines)
        if (!l.key.isEmpty())
            out.emplace_back(l.section, l.key);
    return out;
}

// Replaces whatever was held before. Lines ahead of the first header belong to the section with
// the empty name.
void IniDocument::parse(const QByteArray &bytes)
{
    m_lines.clear();
    QString section;
    for (QString line : splitLines(decodeIni(bytes))) {
        while (line.startsWith(QChar(kBom)))
            line.remove(0, 1);
        const QString t = iniTrimmed(line);
        // Tested before the search for "=", so "[a=b]" is a header named a=b and not a key.
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            section = iniTrimmed(t.mid(1, t.size() - 2));
            m_lines.push_back({section, QString(), line});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first "=" splits: "a=b=c" is key a with value b=c. A line with nothing before
        // it, such as "=x", is kept as plain text.
        const QString key = eq > 0 ? iniTrimmed(line.left(eq)) : QString();
        if (key.isEmpty() || t.startsWith(QLatin1Char(';'))) {
            m_lines.push_back({section, QString(), line});
            continue;
        }
        m_lines.push_back({section, key, IniValueOfText(line.mid(eq + 1))});
    }
}

// The first match in file order wins, the same one setValue changes, so a duplicate further down
// has no effect. When nothing matches, out is left untouched.
bool IniDocument::value(const QString &section, const QString &key, QString *out) const
{
    for (const Line &l : m_lines) {
        if (!l.key.isEmpty() && sameName(l.section, section) && sameName(l.key, key)) {
            *out = l.text;
            return true;
        }
    }
    return false;
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &v)
{
    // Ends up as the last line of the last block with this name, so a section that appears twice
    // gets a new key in its later block.
    int lastOfSection = -1;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        Line &l = m_lines[i];
        if (!sameName(l.section, section))
            continue;
        lastOfSection = i;
        if (!l.key.isEmpty() && sameName(l.key, key)) {
            l.text = v;
            return;
        }
    }
    if (lastOfSection < 0) {
        if (!m_lines.empty() && !m_lines.back().text.isEmpty() && m_lines.back().key.isEmpty())
            m_lines.push_back({m_lines.back().section, QString(), QString()});
        m_lines.push_back({section, QString(), QLatin1Char('[') + section + QLatin1Char(']')});
        m_lines.push_back({section, key, v});
        return;
    }
    // After the section's last key, before trailing blank lines.
    int at = lastOfSection;
    // With "[a]", "x=1" and a blank line, at moves from 2 to 1 and the key goes in at 2, above the
    // blank line. A header or comment stops the walk because its text is not blank.
    while (at > 0 && m_lines[at].key.isEmpty() && iniTrimmed(m_lines[at].text).isEmpty())
        --at;
    m_lines.insert(m_lines.begin() + at + 1, {section, key, v});
}

QByteArray IniDocument::bytes() const
{
    QString out;
    for (const Line &l : m_lines) {
        if (l.key.isEmpty()) {
            out += l.text;
        } else {
            // "[k=v]" would read back as a section header.
            QString v = IniValueText(l.text);
            // Key "[k" with value "v]" is written as [k="v]", which ends in a quote and so reads
            // back as a key line. A value already quoted also ends in one, so it is never quoted
            // twice.
            if (l.key.startsWith(QLatin1Char('[')) && v.endsWith(QLatin1Char(']')))
                v = quotedValue(iniTrimmed(l.text));
            out += l.key + QLatin1Char('=') + v;
        }
#ifdef Q_OS_WIN
        out += QStringLiteral("\r\n");
#else
        out += QLatin1Char('\n');
#endif
    }
    return out.toUtf8();
}
