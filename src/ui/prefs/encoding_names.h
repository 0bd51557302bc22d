// The names the encoding menu shows for the offered encodings of server
// texts.
#pragma once

#include <cstdint>
#include <string>

// The menu title of an offered encoding; its number in hexadecimal for one
// the table does not name.
std::string OfferedEncodingName(uint32_t encoding);
