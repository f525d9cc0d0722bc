// The formula evaluator on any text: a value or an RlError, never a crash or a hang.
#include "FuzzSupport.h"
#include "common/Error.h"
#include "formula/UnitFormula.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    EnsureFuzzApplication();
    try {
        (void)TFormula().Calc(QString::fromUtf8(FuzzBytes(data, size)));
    } catch (const RlError &) {
    }
    return 0;
}
