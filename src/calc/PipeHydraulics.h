#pragma once
// Manning's formula for a circular pipe running full or part full.
// D in mm, fullness h/D (1 = full), slope in per mille, n roughness. Outputs in m², m, m, m/s,
// m³/s. Returns false (never NaN, never a crash) when the arithmetic fails.
bool CalcPipeFlow(double D, double fullness, double slope, double n, double &A, double &chi, double &R,
                  double &V, double &Q);
