#pragma once
// The composite runoff coefficient (综合径流系数): the area-weighted mean of the surface kinds'
// coefficients of GB 50014-2021 表4.1.8-1, and the raise its clause 4.1.8 asks for when the
// rational method checks waterlogging (内涝校核).
#include <QList>
#include <QString>
#include <optional>
#include <vector>

struct SurfaceKind {
    QString name; // "各种屋面、混凝土或沥青路面"
    double min = 0, max = 0;
    double middle() const;     // the range's middle, as written (0.9, not 0.8999…)
    QString rangeText() const; // "0.85～0.95"
};

// The kinds of 表4.1.8-1 in the table's order.
const std::vector<SurfaceKind> &SurfaceKinds();
QString SurfaceTableName(); // "GB 50014-2021 表4.1.8-1"

// The kind a text names: a kind's whole name, or a part of exactly one kind's name ("屋面",
// "绿地"). Throws RlError for a text that names none or several.
int SurfaceKindIndex(const QString &text);

struct SurfaceRow {
    int kind = 0;
    double area = 0;           // m²
    std::optional<double> psi; // the engineer's value within the range; none: the range's middle
    double value() const;      // psi or the middle
};

// Why a row cannot be used ("面积应大于0", "径流系数0.5不在0.85～0.95之内"), empty when it can.
QString SurfaceRowError(const SurfaceRow &row);

// Σ ψᵢFᵢ / ΣFᵢ. Throws RlError (naming the 1-based row) for a row that cannot be used or an empty list.
double CompositePsi(const std::vector<SurfaceRow> &rows);

// Clause 4.1.8: the raise of ψ in percent for a waterlogging check of return period P (20–30 a:
// 10–15 %, 30–50 a: 20–25 %, 50–100 a: 30–50 %), none outside 20–100 a.
struct PsiRaise {
    double minPercent = 0, maxPercent = 0;
};
std::optional<PsiRaise> PsiRaiseFor(double P);
QString PsiRaiseClause(); // "GB 50014-2021 第4.1.8条"
// ψ raised by percent, at most 1.
double RaisedPsi(double psi, double percent);
