// A name or path from a listing, the engine or the user as text to show and
// compare.
#pragma once

#include <string>

// The text itself when it is UTF-8, as the protocol engines make every name
// and path (they read the server's bytes once); anything else is read in
// the preferred encoding, else as Mac Roman, rather than lost.
std::string ListedNameAsText(const std::string& name);
