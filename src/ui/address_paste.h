// The address on the clipboard as the connect window and the shortcut
// editor take it when it is pasted into one of their fields: the text
// without line ends at either end, a server address or a web address that a
// mapping covers, with its kind settled.
#pragma once

#include "model/item_access_spec.h"

// Empty when the clipboard holds no such address. A location that says it
// is neither folder nor file becomes a file when it has a parent and the
// desktop has an application for its extension, else a folder. The access
// spec has retry count 0.
ItemAccessSpecPtr AccessSpecFromPastedAddress();
