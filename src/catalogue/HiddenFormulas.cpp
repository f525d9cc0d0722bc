/*
 * Turns the hidden-ids line into rows to display: each id is parsed, looked up in the storm table,
 * and its coefficients pass through MakeFormulaStrings for the one-line text. Nothing is written;
 * the id keeps its text form from the user's line. The rows are sorted last.
 */
#include "catalogue/HiddenFormulas.h"

#include "catalogue/UserFormulaFile.h"
#include "formula/FormulaStrings.h"

#include <QCollator>
#include <algorithm>

QList<HiddenFormula> HiddenCatalogueFormulas(const FormulaCatalogue &db, const QStringList &userLines,
                                             const QLocale &locale)
{
    QList<HiddenFormula> out;
    for (const QString &id : HiddenIds(userLines)) {
        bool ok = false;
        const qlonglong n = id.toLongLong(&ok, 10);
        // Non-numeric ids and ids from 50000 up are dropped before any query: 49999 is looked up,
        // 50000 is not.
        if (!ok || n >= CatalogueIdLimit)
            continue;
        const SqlResult r =
            db.Query(QStringLiteral("SELECT * FROM storm WHERE id = ? AND (hide IS NULL OR hide = '')"), {n});
        if (!r.HasRows())
            continue;
        const QVariantList &row = r.rows.front();
        auto text = [&](const char *column) { return row.value(r.Column(QLatin1String(column))).toString(); };
        TFormulaObject f;
        f.a1 = text("a1");
        f.c = text("c");
        f.a1c = text("a1c");
        f.b = text("b");
        f.n = text("n");
        f.Formula_Type = row.value(r.Column(QStringLiteral("type"))).toInt();
        out << HiddenFormula{id, text("province"), text("city"), text("title"),
                             MakeFormulaStrings(f).display};
    }
    // A stable sort keeps formulas with equal province and city in hidden-line order, since the
    // comparison looks at nothing else.
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(out.begin(), out.end(), [&collator](const HiddenFormula &a, const HiddenFormula &b) {
        if (const int p = collator.compare(a.province, b.province))
            return p < 0;
        return collator.compare(a.city, b.city) < 0;
    });
    return out;
}
