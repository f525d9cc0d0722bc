#pragma once
// Opening a file or a link with the desktop's default program (the picture just saved, the
// manual, the community link, the maker's page). Tests put a recorder in place of the desktop.
#include <QUrl>
#include <functional>

using ShellOpener = std::function<bool(const QUrl &)>;

// Opens url with its default program; false when the desktop has none for it.
bool OpenWithShell(const QUrl &url);

// Replaces the desktop (an empty opener restores it).
void SetShellOpener(ShellOpener opener);
