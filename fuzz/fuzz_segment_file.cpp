// The segment data file: decoding, splitting column lines, loading them into the table, and
// saving the table again.
#include "FuzzSupport.h"
#include "common/Error.h"
#include "common/TextFile.h"
#include "detail/DetailDataFile.h"
#include "detail/SegmentTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    EnsureFuzzApplication();
    TextFileData text;
    try {
        text = DecodeTextBytes(FuzzBytes(data, size));
    } catch (const RlError &) {
        return 0;
    }
    // Every file the program can read begins with the header; put it first so that the fuzzer
    // reaches the column lines.
    text.lines.prepend(DetailDataFileHeader());
    SegmentTable table;
    try {
        LoadDetailLines(table, text.lines);
    } catch (const RlError &) {
        return 0;
    }
    QStringList items;
    for (int c = 0; c < SegmentColumn::Count; ++c) {
        items.clear();
        for (int r = 0; r < table.rowCount(); ++r)
            items << table.cell(r, c);
        // What is written reads back the same.
        if (SplitDetailLine(JoinDetailLine(items)) != items && !items.isEmpty())
            __builtin_trap();
    }
    return 0;
}
