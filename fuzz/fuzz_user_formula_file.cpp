// The user formula file as read from disk (encodings, line ends, the field limit) and what the
// program does with its lines: classify, split, hidden ids, the next free id, a new record.
#include "FuzzSupport.h"
#include "catalogue/UserFormulaFile.h"
#include "common/Error.h"
#include "common/FileChecks.h"
#include "common/TextFile.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    EnsureFuzzApplication();
    static QTemporaryDir dir(FuzzScratchTemplate());
    const QString path = dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(FuzzBytes(data, size));
    }
    UserFormulaFile file(path);
    try {
        file.Load();
    } catch (const RlError &) {
        return 0;
    }
    for (const QString &line : file.Lines()) {
        if (ClassifyUserLine(line) == UserLineKind::Record)
            (void)SplitUserLine(line);
    }
    (void)HiddenIds(file.Lines());
    try {
        UserFormulaRecord r;
        r.province = QStringLiteral("省");
        r.city = QStringLiteral("市");
        r.a1 = QStringLiteral("1");
        (void)UserFormulaFile::MakeRecordLine(file.NextId(), r);
    } catch (const RlError &) {
    }
    return 0;
}
