#include "NumberText.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace
{

double PowerOfTen(unsigned n)
{
    if (n > 22)
        return std::pow(10.0, double(n)); // inf beyond 10^308
    double p = 1.0;
    for (unsigned i = 0; i < n; ++i)
        p *= 10.0; // exact up to 10^22
    return p;
}

QString NonFinite(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

} // namespace

QString FormatGeneral(double x)
{
    if (!std::isfinite(x))
        return NonFinite(x);
    if (x == 0)
        return QStringLiteral("0"); // also for -0
    // A whole number below 10^15 has at most 15 digits: written as it is.
    if (std::fabs(x) < 1e15 && std::trunc(x) == x)
        return QString::number(qint64(x));
    // 15 significant digits, locale independent.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    const std::string_view s(buf, std::size_t(res.ptr - buf));
    const std::size_t ePos = s.find('e');
    std::string digits;
    const bool negative = s.front() == '-';
    for (std::size_t i = 0; i < ePos; ++i)
        if (s[i] >= '0' && s[i] <= '9')
            digits.push_back(s[i]);
    const int exp10 = std::atoi(std::string(s.substr(ePos + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out;
    if (negative)
        out.push_back('-');
    if (exp10 < -5 || exp10 >= 15) {
        // Exponent form as "1.5E20" / "1.5E-7": the exponent carries no "+" sign, so a positive
        // exponent reads back through the formula evaluator.
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('E');
        out.append(std::to_string(exp10));
    } else if (exp10 >= 0) {
        const std::size_t intDigits = std::size_t(exp10) + 1;
        if (digits.size() <= intDigits) {
            out.append(digits);
            out.append(intDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, intDigits);
            out.push_back('.');
            out.append(digits, intDigits);
        }
    } else {
        out.append("0.");
        out.append(std::size_t(-exp10 - 1), '0');
        out.append(digits);
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

double RoundHalfUp(std::uint8_t n, double x)
{
    const double scale = PowerOfTen(n);
    const double y = x * scale;
    // Beyond 2^52 a double has no fraction left; an infinite scale or product would only turn
    // the value into inf or nan, so such a value is already as rounded as it can be.
    if (!std::isfinite(y) || !std::isfinite(scale) || std::fabs(y) >= 4503599627370496.0)
        return x;
    double r = std::trunc(y);
    if (y - r >= 0.5)
        r += 1;
    const double result = r / scale;
    return result == 0 ? 0.0 : result; // no "-0"
}

QString FloatToFixedStr(std::uint8_t n, double x)
{
    const double r = RoundHalfUp(n, x);
    if (!std::isfinite(r))
        return NonFinite(r);
    // Up to 309 integer digits, a sign, a point and 255 decimals.
    char buf[640];
    const auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, int(n));
    return QString::fromLatin1(buf, qsizetype(res.ptr - buf));
}

QString FormatPicture5(double x)
{
    if (!std::isfinite(x))
        return NonFinite(x);
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 5);
    QString s = QString::fromLatin1(buf, qsizetype(res.ptr - buf));
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

bool ParseNumber(const QString &text, double *value)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (QChar c : t) // \d would also take other scripts' digits
        if (c.unicode() > 0x7F)
            return false;
    if (!re.match(t).hasMatch())
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

QString PadToWidth(const QString &text, int width, QChar fill, const TextWidthFn &measure)
{
    QString result = text;
    // A fill that measures nothing would never reach the width: bound the number of steps.
    for (int steps = 0; steps <= width && measure(result) < width; ++steps)
        result += fill;
    return result;
}

namespace
{

bool IsWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x2FFFD) || (c >= 0x30000 && c <= 0x3FFFD);
}

} // namespace

int DisplayColumns(const QString &text)
{
    int columns = 0;
    const QChar *p = text.constData();
    const QChar *const end = p + text.size();
    while (p < end) {
        char32_t c = p->unicode();
        ++p;
        if (c >= 0x20 && c < 0x7F) { // printable ASCII, most of a report
            ++columns;
            continue;
        }
        if (QChar::isHighSurrogate(c) && p < end && p->isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), p->unicode());
            ++p;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD; // an unpaired half counts as the replacement character
        }
        const QChar::Category cat = QChar::category(c);
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing || cat == QChar::Other_Control ||
            cat == QChar::Other_Format)
            continue;
        columns += IsWide(c) ? 2 : 1;
    }
    return columns;
}
