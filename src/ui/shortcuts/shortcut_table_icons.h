// The images of the shortcut table, made once per run: the kind icons of a
// shortcut's location and the two locks of its security level.
#pragma once

#include "model/remote_item_spec.h"

#include <QIcon>

// Folder (or alias): the folder icon; file: the document icon; otherwise
// the mystery item.
const QIcon& ShortcutKindIcon(const RemoteItemSpec& location);
// The three kind images by themselves, for the editor's kind choices.
const QIcon& FolderKindIcon();
const QIcon& FileKindIcon();
const QIcon& UnknownKindIcon();
// Level 2: the closed lock; level 1: the open lock; level 0: no image.
const QIcon& ShortcutSecurityIcon(int securityLevel);
