// Letter case of extensions, as the type records keep them.
#pragma once

#include <string>

// Every letter in lower case, by Unicode's rules without a language's
// special cases; bytes that are not UTF-8 are kept as they are.
std::string LowercaseTypeText(const std::string& utf8);
