// The CSV segment reader: any bytes give segments or an RlError.
#include "FuzzSupport.h"
#include "common/Error.h"
#include "detail/SegmentCsv.h"
#include "detail/SegmentTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    EnsureFuzzApplication();
    static const QStringList pipes = {QStringLiteral("混凝土管"), QStringLiteral("塑料管")};
    SegmentTable table;
    try {
        LoadSegmentCsvBytes(table, FuzzBytes(data, size), QStringLiteral("fuzz.csv"), pipes, pipes.first(),
                            QStringLiteral("3"));
    } catch (const RlError &) {
    }
    return 0;
}
