#include "calc/FindPipe.h"

#include "calc/PipeHydraulics.h"
#include "catalogue/FormulaCatalogue.h"
#include "common/Error.h"
#include "common/NumberText.h"

bool FindPipeDiameter(const FormulaCatalogue &db, const QString &pipeName, bool byInner, double slope,
                      double fullness, double requiredFlow, PipeChoice &out)
{
    std::optional<PipeRow> row;
    try {
        row = db.Pipe(pipeName);
    } catch (const RlError &) {
        return false;
    }
    if (!row)
        return false;
    out.prefix = row->Prefix;
    // The sizes were read once with the row; an unreadable entry ends the series there.
    for (const auto &[nominal, inner] : row->sizes) {
        const double used = byInner ? inner : nominal;
        out.nominal = nominal;
        out.calcDiameter = used;
        double A = 0, chi = 0, R = 0, V = 0, Q = 0;
        if (!CalcPipeFlow(used, fullness, slope, row->CrudeRadio, A, chi, R, V, Q)) {
            // This diameter cannot be computed (e.g. a zero size): it carries nothing.
            out.velocity = 0;
            out.capacity = 0;
            continue;
        }
        out.velocity = V;
        out.capacity = Q;
        if (Q >= requiredFlow)
            return true;
    }
    return false;
}
