// The formula import round trip: whatever a CSV or another installation's user file holds, the
// import either refuses it with a message or accepts rows that can all be stored; once stored,
// importing the same file again, or the export of the stored lines, adds nothing.
#include "FuzzSupport.h"
#include "catalogue/FormulaExchange.h"
#include "catalogue/UserFormulaFile.h"
#include "common/Error.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    EnsureFuzzApplication();
    static QTemporaryDir dir(FuzzScratchTemplate());
    const QByteArray bytes = FuzzBytes(data, size);
    FormulaImport first;
    try {
        first = ParseFormulaImport(bytes, {});
    } catch (const RlError &) {
        return 0;
    }
    const QString path = dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
    QFile::remove(path);
    UserFormulaFile file(path);
    try {
        if (AppendImportedFormulas(file, first.accepted).size() != first.accepted.size())
            __builtin_trap();
    } catch (const RlError &) {
        __builtin_trap(); // an accepted row must be storable
    }
    // The lines as stored (read back from disk they may decode otherwise: GBK bytes that are
    // also Chinese UTF-8 are read as UTF-8, which the user file's own target covers).
    const QStringList stored = file.Lines();
    if (!ParseFormulaImport(bytes, stored).accepted.isEmpty())
        __builtin_trap();
    const FormulaExport exported = ExportFormulasCsv(stored);
    if (exported.count != first.accepted.size())
        __builtin_trap();
    try {
        if (!ParseFormulaImport(exported.csv, stored).accepted.isEmpty())
            __builtin_trap();
    } catch (const RlError &) {
        __builtin_trap(); // the program's own export must read
    }
    return 0;
}
