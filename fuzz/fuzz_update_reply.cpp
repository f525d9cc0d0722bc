// The update endpoint's reply: any bytes give the latest version, the package address and the
// news, or an RlError; the version comparison and the package address check take what it gives.
#include "FuzzSupport.h"
#include "common/Error.h"
#include "online/UpdateCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    EnsureFuzzApplication();
    try {
        const UpdateInfo info = ParseUpdateReply(FuzzBytes(data, size));
        try {
            (void)IsNewerVersion(info.version, QStringLiteral("2.03"));
        } catch (const RlError &) {
        }
        (void)UpdateRequestUrl(info.packageUrl);
    } catch (const RlError &) {
    }
    return 0;
}
