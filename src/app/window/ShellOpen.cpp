/*
 * Passes a URL to the replacement opener if one is set, otherwise to QDesktopServices.
 */
#include "app/window/ShellOpen.h"

#include <QDesktopServices>

namespace
{
ShellOpener &opener()
{
    static ShellOpener o;
    return o;
}
} // namespace

bool OpenWithShell(const QUrl &url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void SetShellOpener(ShellOpener o)
{
    opener() = std::move(o);
}
