/*
 * Makes text fit for a terminal in two ways: plain text has its control characters replaced one
 * for one, while JSON has them escaped so that no data is lost.
 */
#include "TerminalText.h"

#include "common/JsonText.h"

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
        // Only a CR directly before a line feed stays; in "a\rb", or at the end of the text, it is
        // replaced.
        if (u == u'\r' && i + 1 < out.size() && out.at(i + 1) == QLatin1Char('\n'))
            continue;
        out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QByteArray TerminalSafeUtf8(const QByteArray &utf8)
{
    // The BOM is taken off before decoding and put back afterwards, so the result starts with one
    // exactly when the input did.
    const QByteArray bom("\xEF\xBB\xBF");
    const bool hasBom = utf8.startsWith(bom);
    const QByteArray safe =
        TerminalSafeText(QString::fromUtf8(hasBom ? utf8.mid(bom.size()) : utf8)).toUtf8();
    return hasBom ? bom + safe : safe;
}

QByteArray JsonOutputBytes(const QJsonDocument &doc, bool indented)
{
    // The writer escapes C0 controls itself; DEL and C1 controls would pass raw.
    return JsonControlsEscaped(doc.toJson(indented ? QJsonDocument::Indented : QJsonDocument::Compact));
}

QString JsonOutputText(const QJsonDocument &doc, bool indented)
{
    return QString::fromUtf8(JsonOutputBytes(doc, indented));
}
