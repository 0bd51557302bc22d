// What the file steps ask of the type of a remote name (its type among the
// data types): whether it is text, what a download of it ends with, and
// which kind of media it is. A failed lookup is logged and answers as a
// type nothing is known of would: binary data that is only saved.
#pragma once

#include "types/abstract_type.h"

#include <string>

bool IsTextName(const std::string& name);
AbstractType::ETransferAction TransferActionOfName(const std::string& name);
// "public.audio", "public.video", "public.image" or "public.data".
std::string MediaKindOfName(const std::string& name);
// The transfer mode of the name's type is "Binary"; with binHex set when
// the type is a BinHex archive.
bool NameTransfersInBinary(const std::string& name, bool& binHex);
