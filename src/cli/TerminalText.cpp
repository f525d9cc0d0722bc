#include "TerminalText.h"

#include <QJsonDocument>
#include <algorithm>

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

QString JsonOutputText(const QJsonDocument &doc, bool indented)
{
    // The writer escapes C0 controls itself; DEL and C1 controls would pass raw.
    const QString json =
        QString::fromUtf8(doc.toJson(indented ? QJsonDocument::Indented : QJsonDocument::Compact));
    if (std::none_of(json.cbegin(), json.cend(),
                     [](QChar c) { return c.unicode() >= 0x7F && c.unicode() <= 0x9F; }))
        return json;
    QString out;
    out.reserve(json.size());
    for (QChar c : json) {
        const char16_t u = c.unicode();
        if (u >= 0x7F && u <= 0x9F)
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}
