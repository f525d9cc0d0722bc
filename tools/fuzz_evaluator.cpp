// libFuzzer target for the formula language evaluator (not part of the build or of CTest).
// Every input must end in a finite value or an RlError; sanitizers catch everything else.
//
// Build and run from the repository root:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fPIC -Isrc \
//     tools/fuzz_evaluator.cpp src/formula/UnitFormula.cpp src/common/Error.cpp \
//     $(pkg-config --cflags --libs Qt6Core) -o /tmp/fuzz_evaluator
//   /tmp/fuzz_evaluator -max_total_time=60 -max_len=64
#include "common/Error.h"
#include "formula/UnitFormula.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const TFormula formula;
    try {
        const double v = formula.Calc(text);
        if (!std::isfinite(v))
            std::abort();
    } catch (const RlError &) {
    }
    return 0;
}
