#pragma once
// Folders prepared when the main window is created.
#include <QString>

// Seeds the area-picture folder res/ beside the program: when res/ does not exist it is created,
// the tree update/res/ (left by an installed update) is copied into it and update/ is removed;
// the copy comes first, so a failed copy leaves update/ in place. Errors are ignored.
void SeedPictureFolder(const QString &exePath);
