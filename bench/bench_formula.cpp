// Speed of the formula path: building the strings, putting in t and P, evaluating.
#include "common/NumberText.h"
#include "formula/FormulaStrings.h"
#include "formula/UnitFormula.h"

#include <QElapsedTimer>

#include <cstdio>

int main()
{
    TFormulaObject f;
    f.Formula_Type = 4369;
    f.a1 = QStringLiteral("2011");
    f.c = QStringLiteral("0.811");
    f.b = QStringLiteral("8");
    f.n = QStringLiteral("0.711");
    const int runs = 100000;
    double sum = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i) {
        // Fills A_计算公式 from the coefficients; the substitution below reads it, so this call comes
        // first in every pass.
        BuildFormulaStrings(f);
        const TFormula eval;
        // t runs through 5 to 124 and P through 1 to 10, so the text to evaluate changes from pass
        // to pass. Printing the sum keeps the results in use and shows whether two runs computed
        // the same.
        sum += eval.Calc(SubstituteTP(f.A_计算公式, 5 + i % 120, 1 + i % 10));
    }
    const double us = double(timer.nsecsElapsed()) / 1000.0 / runs;
    std::printf("build + substitute + evaluate: %.2f us per formula (checksum %s)\n", us,
                qPrintable(FormatGeneral(sum)));
    timer.restart();
    QString s;
    for (int i = 0; i < runs; ++i)
        s = FormatGeneral(i * 0.37);
    std::printf("FormatGeneral: %.3f us per number\n", double(timer.nsecsElapsed()) / 1000.0 / runs);
    return 0;
}
