/*
 * Turns values into JSON bytes as they are inserted, so that writing an object is mere joining.
 * The insert overloads convert their value and end in set, which keeps the members sorted by key
 * and free of duplicates; contains and toJson depend on that order. Strings and numbers are
 * formatted here, nested Qt arrays and objects by Qt's writer, whose output then passes through
 * JsonControlsEscaped to match the escaping of appendString.
 */
#include "common/JsonText.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>

namespace
{
constexpr char kHex[] = "0123456789abcdef";

char *writeEscape(char *w, char16_t u)
{
    *w++ = '\\';
    *w++ = 'u';
    *w++ = kHex[(u >> 12) & 0xF];
    *w++ = kHex[(u >> 8) & 0xF];
    *w++ = kHex[(u >> 4) & 0xF];
    *w++ = kHex[u & 0xF];
    return w;
}

void appendEscape(QByteArray &out, char16_t u)
{
    char buffer[6];
    out.append(buffer, writeEscape(buffer, u) - buffer);
}

// A string as the JSON writer writes it: quotes, backslash and C0 controls escaped (the usual
// short forms where there are some), a lone surrogate as \uXXXX, the rest UTF-8; then DEL and
// the C1 controls escaped as JsonControlsEscaped does. Written through a pointer into room made
// beforehand (six bytes a UTF-16 unit at most): this is where a batch spends its time.
void appendString(QByteArray &out, QStringView s)
{
    const qsizetype start = out.size();
    out.resize(start + 6 * s.size() + 2);
    // Taken after the resize, which may move the data. Nothing may resize out again until the
    // final trim, or begin and w would dangle.
    char *const begin = out.data();
    char *w = begin + start;
    *w++ = '"';
    const char16_t *p = s.utf16(), *const end = p + s.size();
    while (p != end) {
        const char16_t u = *p++;
        if (u < 0x80) {
            if (u >= 0x20 && u != u'"' && u != u'\\' && u != 0x7F) {
                *w++ = char(u);
                continue;
            }
            char shortForm = 0;
            switch (u) {
            case u'"':
                shortForm = '"';
                break;
            case u'\\':
                shortForm = '\\';
                break;
            case 0x8:
                shortForm = 'b';
                break;
            case 0xC:
                shortForm = 'f';
                break;
            case 0xA:
                shortForm = 'n';
                break;
            case 0xD:
                shortForm = 'r';
                break;
            case 0x9:
                shortForm = 't';
                break;
            default:
                break;
            }
            // Controls without a short form, and DEL, left shortForm at 0 and take the six-byte
            // escape.
            if (shortForm) {
                *w++ = '\\';
                *w++ = shortForm;
            } else {
                w = writeEscape(w, u);
            }
        } else if (u < 0xA0) {
            w = writeEscape(w, u);
        } else if (u < 0x800) {
            *w++ = char(0xC0 | (u >> 6));
            *w++ = char(0x80 | (u & 0x3F));
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // The test for the end comes before the look at the next unit, so a high half at the
            // very end is escaped as a lone one. The low half is consumed only when the pair is
            // complete.
            if (u <= 0xDBFF && p != end && *p >= 0xDC00 && *p <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
                // written as F0 9F 98 80. Four bytes for two units stay well within the room made.
                const char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
                *w++ = char(0xF0 | (c >> 18));
                *w++ = char(0x80 | ((c >> 12) & 0x3F));
                *w++ = char(0x80 | ((c >> 6) & 0x3F));
                *w++ = char(0x80 | (c & 0x3F));
            } else {
                w = writeEscape(w, u);
            }
        } else {
            *w++ = char(0xE0 | (u >> 12));
            *w++ = char(0x80 | ((u >> 6) & 0x3F));
            *w++ = char(0x80 | (u & 0x3F));
        }
    }
    *w++ = '"';
    // Cuts the unused part of the worst-case room.
    out.resize(w - begin);
}

QByteArray stringText(QStringView s)
{
    QByteArray out;
    out.reserve(s.size() * 3 + 2);
    appendString(out, s);
    return out;
}

// A number as QJsonValue holds it: it keeps whole numbers up to 2^53 as integers (written as
// such), others as doubles in their shortest form; beyond 2^53 only the value's own storage tells.
QByteArray numberText(double d)
{
    // JSON has no form for infinity or NaN.
    if (!qIsFinite(d))
        return QByteArrayLiteral("null");
    // The bound is 2^53, well inside qint64, so the cast is exact: 3.0 becomes 3, and -0.0 becomes
    // 0.
    if (d == std::trunc(d) && std::fabs(d) <= 9007199254740992.0)
        return QByteArray::number(qint64(d));
    return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}

QByteArray numberText(const QJsonValue &v)
{
    const double d = v.toDouble();
    if (qIsFinite(d) && d == std::trunc(d) && std::fabs(d) > 9007199254740992.0) {
        const QCborValue c = QCborValue::fromJsonValue(v);
        if (c.isInteger())
            return QByteArray::number(c.toInteger());
    }
    return numberText(d);
}
} // namespace

QByteArray JsonControlsEscaped(const QByteArray &json)
{
    // In UTF-8 a C1 control is the byte C2 followed by 80 to 9F. Neither C2 nor 7F occurs inside
    // another character's bytes, so testing byte by byte cannot split one.
    auto control = [&json](qsizetype i) {
        const auto b = uchar(json.at(i));
        return b == 0x7F || (b == 0xC2 && i + 1 < json.size() && uchar(json.at(i + 1)) >= 0x80 &&
                             uchar(json.at(i + 1)) <= 0x9F);
    };
    // Text without such controls, the usual case, is returned as it is, sharing its data instead
    // of being copied.
    qsizetype i = 0;
    while (i < json.size() && !control(i))
        ++i;
    if (i == json.size())
        return json;
    QByteArray out = json.left(i);
    out.reserve(json.size() + 16);
    while (i < json.size()) {
        if (!control(i)) {
            out += json.at(i++);
            continue;
        }
        const bool del = uchar(json.at(i)) == 0x7F;
        appendEscape(out, del ? 0x7F : uchar(json.at(i + 1)));
        i += del ? 1 : 2;
    }
    return out;
}

void JsonObjectText::set(const QString &key, QByteArray value)
{
    // Members come mostly in order; the search keeps them sorted as QJsonObject does.
    const auto at = std::lower_bound(m_members.begin(), m_members.end(), key,
                                     [](const Member &m, const QString &k) { return m.key < k; });
    // lower_bound stops at the first key not less than the new one, so a duplicate can only be at
    // this position; otherwise the new member goes in just before it.
    if (at != m_members.end() && at->key == key)
        at->value = std::move(value);
    else
        m_members.insert(at, Member{key, std::move(value)});
}

void JsonObjectText::insert(const QString &key, const QString &value)
{
    set(key, stringText(value));
}

void JsonObjectText::insert(const QString &key, double value)
{
    set(key, numberText(value));
}

void JsonObjectText::insert(const QString &key, int value)
{
    set(key, QByteArray::number(value));
}

void JsonObjectText::insert(const QString &key, bool value)
{
    set(key, value ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
}

// Stores the nested object's text as it is now; later inserts into that object do not show here.
void JsonObjectText::insert(const QString &key, const JsonObjectText &object)
{
    set(key, object.toJson());
}

void JsonObjectText::insert(const QString &key, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: // QJsonObject keeps it as null
        set(key, QByteArrayLiteral("null"));
        return;
    case QJsonValue::Bool:
        insert(key, value.toBool());
        return;
    case QJsonValue::Double:
        set(key, numberText(value));
        return;
    case QJsonValue::String:
        insert(key, value.toString());
        return;
    // These leave the switch for Qt's writer. The brackets of the wrapping array are cut off
    // afterwards, so [{"a":1}] is stored as {"a":1}.
    case QJsonValue::Array:
    case QJsonValue::Object:
        break;
    }
    // Nested arrays and objects are rare here: Qt's writer, inside a one-element array.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    set(key, JsonControlsEscaped(text.mid(1, text.size() - 2)));
}

bool JsonObjectText::contains(const QString &key) const
{
    // The comparison must order keys exactly as set does, or the binary search would miss members.
    return std::binary_search(m_members.begin(), m_members.end(), Member{key, {}},
                              [](const Member &a, const Member &b) { return a.key < b.key; });
}

QByteArray JsonObjectText::toJson() const
{
    // An estimate to spare reallocations: three bytes per UTF-16 unit of the key, and four for its
    // quotes, the colon and a comma. Escapes may exceed it, and the array then grows.
    qsizetype size = 2;
    for (const Member &m : m_members)
        size += m.key.size() * 3 + m.value.size() + 4;
    QByteArray out;
    out.reserve(size);
    out += '{';
    for (const Member &m : m_members) {
        // More than the opening brace means a member is already written, so a comma is due.
        if (out.size() > 1)
            out += ',';
        appendString(out, m.key);
        out += ':';
        out += m.value;
    }
    out += '}';
    return out;
}

QJsonObject JsonObjectText::toObject() const
{
    // Parses the whole text again, so the cost grows with the object.
    return QJsonDocument::fromJson(toJson()).object();
}
