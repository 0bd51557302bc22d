// The text and image editors the program knows, as its bundle declares them
// (the information-dictionary keys "com.ludralabs.Ludra.TextEditors" and
// "com.ludralabs.Ludra.ImageEditors": arrays of dictionaries with "Name" and
// "Signature", the creator code an application's desktop entry gives as
// X-Ludra-Creator, and optionally "BundleIdentifier", the desktop-file id of
// an application without one). Only the editors that are installed are
// listed.
//
// Each list is built on first use and then kept. A missing key or a
// malformed element raises to the caller and leaves the list unbuilt, so the
// next call reads the whole array again.
#pragma once

#include "system/application_ref.h"

#include <string>
#include <utility>
#include <vector>

namespace Utilities {

using EditorList = std::vector<std::pair<std::string, ApplicationRef>>;

inline constexpr const char* kTextEditorsKey = "com.ludralabs.Ludra.TextEditors";
inline constexpr const char* kImageEditorsKey = "com.ludralabs.Ludra.ImageEditors";

// (name, application) in the order of the bundle's array.
const EditorList& textEditors();
const EditorList& imageEditors();

// The application is one of the text editors, or else of the image editors.
bool isListedEditor(const ApplicationRef& application);

}  // namespace Utilities
