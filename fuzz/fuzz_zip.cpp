// The zip reader: any archive is unpacked inside its folder or refused; nothing is ever written
// outside the folder.
#include "FuzzSupport.h"
#include "common/Error.h"
#include "common/ZipFolder.h"

#include <QDir>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    EnsureFuzzApplication();
    static QTemporaryDir root(FuzzScratchTemplate());
    const QString folder = root.filePath(QStringLiteral("unpacked"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    try {
        UnpackZip(FuzzBytes(data, size), folder);
    } catch (const RlError &) {
    }
    // Only the folder may have been written.
    if (QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) !=
        QStringList{QStringLiteral("unpacked")})
        __builtin_trap();
    return 0;
}
