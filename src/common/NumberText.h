#pragma once
// Number texts shared by reports, tables and files. Decimal separator is always ".".
#include <QString>
#include <cstdint>
#include <functional>

// General form ("%g" in reports, and every conversion without a pattern): up to 15 significant
// digits, no trailing zeros, no exponent unless the value needs one.
QString FormatGeneral(double x);

// x scaled by 10^n, truncated toward zero, +1 when the fraction is at least 0.5, scaled back.
double RoundHalfUp(std::uint8_t n, double x);

// RoundHalfUp(n, x) written with exactly n decimals (no separator when n = 0).
QString FloatToFixedStr(std::uint8_t n, double x);

// The picture "###0.#####": at least one integer digit, at most five decimals, trailing zeros
// (and a trailing point) dropped.
QString FormatPicture5(double x);

// Reads a number: blanks around it allowed, "." as separator. False for anything else
// (empty text, letters, a comma, inf/nan).
bool ParseNumber(const QString &text, double *value);

// Width measure of a text, in pixels of the report font (window) or display columns (CLI).
using TextWidthFn = std::function<int(const QString &)>;

// Appends fill to text until measure(result) >= width.
QString PadToWidth(const QString &text, int width, QChar fill, const TextWidthFn &measure);

// Display columns of a text in a terminal: CJK and other wide characters count two.
int DisplayColumns(const QString &text);
