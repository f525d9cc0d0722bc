#pragma once
// The range of return period P and duration t a formula states for itself, read from its condition
// text ("T≤180", "P≥10|P≤100") or its title ("5<t≤1440min", "P=2~100年", "区间公式 1≤P<10").
// A text this reader does not understand states no range: nothing is guessed.
#include <QString>
#include <optional>

class TFormulaObject;

// The stated bounds of one variable; an absent bound is not stated.
struct StatedBounds {
    std::optional<double> low, high;
    bool lowIncluded = true, highIncluded = true;

    bool stated() const { return low.has_value() || high.has_value(); }
    bool contains(double x) const;
    // The bounds as a condition, the variable named by letter: "T≤180", "1≤P<10", "P=5".
    QString conditionText(QChar letter) const;
};

struct FormulaRange {
    StatedBounds P; // years
    StatedBounds t; // minutes

    bool stated() const { return P.stated() || t.stated(); }
};

// The range one text states; bounds of the same variable in several items narrow each other.
FormulaRange ParseFormulaRange(const QString &text);

// A formula's stated range: its condition for each variable the condition names, else its title.
FormulaRange StatedRangeOf(const TFormulaObject &f);

// The smallest range holding every range merged in; a side any of them leaves open stays open.
class RangeEnvelope
{
  public:
    void add(const FormulaRange &r);
    // "P 2–100年，t 5–180分钟"; a variable no formula bounds is left out; empty when none is bounded.
    QString text() const;

  private:
    struct Side {
        bool bounded = false; // some formula bounds this side
        bool open = false;    // some formula leaves this side unbounded
        double value = 0;
        bool included = true;
    };
    struct Var {
        Side low, high;
    };
    static void merge(Side &side, const std::optional<double> &v, bool included, bool lower);
    static QString varText(const Var &v, const QString &name, const QString &unit);
    Var m_P, m_t;
};
