// A listing entry's name as text to show and compare.
#pragma once

#include <string>

// The name itself when it is UTF-8, as the protocol engines make every name
// (they read the server's bytes once); anything else as Mac Roman rather
// than lost.
std::string ListedNameAsText(const std::string& name);
