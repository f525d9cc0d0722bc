/*
 * Computes area, wetted perimeter, hydraulic radius, velocity and discharge of a circular pipe,
 * and hands them out only when all of them are usable numbers.
 */
#include "PipeHydraulics.h"

#include <cmath>
#include <numbers>

bool CalcPipeFlow(double D, double fullness, double slope, double n, double &A, double &chi, double &R,
                  double &V, double &Q)
{
    // A failing case would otherwise give 0/0, the root of a negative number or a negative
    // capacity: none of them is a pipe.
    if (!std::isfinite(D) || !std::isfinite(fullness) || !std::isfinite(slope) || !std::isfinite(n))
        return false;
    if (D <= 0 || n <= 0 || slope < 0 || !(fullness > 0 && fullness <= 1))
        return false;
    const double d = D / 1000;
    double a;
    double x;
    if (fullness == 1) {
        a = std::numbers::pi * (d / 2) * (d / 2);
        x = std::numbers::pi * d;
    } else {
        // g is the cosine of alpha, half the angle the wetted arc spans. At fullness 0.5, g = 0
        // and alpha = π/2, giving a = πd²/8 and x = πd/2.
        const double g = 1 - 2 * fullness;
        const double alpha = std::acos(g);
        const double s = std::sqrt(1 - g * g);
        a = d * d * (2 * alpha - 2 * s * g) / 8;
        x = d * alpha;
    }
    if (!(a > 0) || !(x > 0))
        return false;
    const double r = a / x;
    const double v = std::pow(r, 2.0 / 3.0) * std::sqrt(slope / 1000) / n;
    const double q = a * v;
    if (!std::isfinite(r) || !std::isfinite(v) || !std::isfinite(q))
        return false;
    // Outputs are written only here, so a false return leaves the caller's variables untouched.
    A = a;
    chi = x;
    R = r;
    V = v;
    Q = q;
    return true;
}
