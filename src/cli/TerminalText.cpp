#include "TerminalText.h"

#include <QJsonDocument>

namespace
{
bool isControl(char16_t u)
{
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}
} // namespace

QString TerminalSafeText(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t u = out.at(i).unicode();
        if (!isControl(u) || u == u'\t' || u == u'\n')
            continue;
        if (u == u'\r' && i + 1 < out.size() && out.at(i + 1) == QLatin1Char('\n'))
            continue;
        out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QByteArray JsonOutputBytes(const QJsonDocument &doc, bool indented)
{
    // The writer escapes C0 controls itself; DEL (0x7F) and the C1 controls (U+0080 to U+009F,
    // in UTF-8 0xC2 0x80 to 0xC2 0x9F) would pass raw. Worked on the bytes: a batch writes
    // thousands of these.
    const QByteArray json = doc.toJson(indented ? QJsonDocument::Indented : QJsonDocument::Compact);
    auto control = [&json](qsizetype i) {
        const auto b = uchar(json.at(i));
        return b == 0x7F || (b == 0xC2 && i + 1 < json.size() && uchar(json.at(i + 1)) >= 0x80 &&
                             uchar(json.at(i + 1)) <= 0x9F);
    };
    qsizetype i = 0;
    while (i < json.size() && !control(i))
        ++i;
    if (i == json.size())
        return json;
    QByteArray out = json.left(i);
    out.reserve(json.size() + 16);
    static const char hex[] = "0123456789abcdef";
    while (i < json.size()) {
        if (!control(i)) {
            out += json.at(i++);
            continue;
        }
        const uint u = uchar(json.at(i)) == 0x7F ? 0x7F : uchar(json.at(i + 1));
        out += "\\u00";
        out += hex[u >> 4];
        out += hex[u & 0xF];
        i += u == 0x7F ? 1 : 2;
    }
    return out;
}

QString JsonOutputText(const QJsonDocument &doc, bool indented)
{
    return QString::fromUtf8(JsonOutputBytes(doc, indented));
}
