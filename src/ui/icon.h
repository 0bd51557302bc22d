// The pixels of the program's icons, held as QIcons (which share their
// images the way the platform's icon references are counted). An icon value
// (Utilities::Icon, system/icon.h) names a freedesktop theme icon or one of
// the program's own images, perhaps with a badge; QIconFromIcon draws it.
// Local files get the icon the desktop shows for their MIME type.
//
// Use: IconForFile for a local item, ApplicationIcon for an application,
// QIconFromIcon for an icon value, StandardIcon for one of the style's own,
// LoadBundleImage for one of the program's images by name, CompositeQIcons
// to draw a badge over an icon.
#pragma once

#include "system/icon.h"

#include <QIcon>
#include <QStyle>

#include <string>

namespace Utilities {

class ApplicationRef;
class FileRef;

// The icon the desktop shows for a local item: the theme icon of its MIME
// type (found from its name, and from its contents when the name does not
// tell), else the type's generic icon ("folder" for a folder), else the
// style's standard file or folder icon. OSError -43 when the item no longer
// exists.
QIcon IconForFile(const FileRef& file);

// An application's icon: the one its desktop entry names (a theme icon or
// an image file), for a program without an entry its file's icon, and the
// generic application icon when it names none that can be found or its
// file is gone.
QIcon ApplicationIcon(const ApplicationRef& application);

// The pixels of an icon value, its badge drawn over it. A theme icon that
// the current theme lacks becomes the style's standard folder or file icon;
// a badge that cannot be found is left out. A program image raises as
// LoadBundleImage does.
QIcon QIconFromIcon(const Icon& icon);

// The application style's standard icon of that kind, made once per style
// and then shared: the style decodes its image files each time it is asked,
// and list rows and window titles ask on every repaint or update. GUI
// thread only.
QIcon StandardIcon(QStyle::StandardPixmap kind);

// The program's image "<name>.png" from the bundle's "images" folder.
// OSError -108 when the bundle has no such image; std::runtime_error "Icon
// resource <name> not found" when the file is there but is no image.
QIcon LoadBundleImage(const std::string& name);

// The background with the badge drawn over its lower right quarter, at every
// size the icon is drawn in. Both icons are shared, not copied.
QIcon CompositeQIcons(const QIcon& background, const QIcon& badge);

}  // namespace Utilities
