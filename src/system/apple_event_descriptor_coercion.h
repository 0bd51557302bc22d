// The coercion table: how a descriptor of one type becomes a descriptor of
// another. Numbers and texts are held in the machine's byte order, as the
// program's processes exchange them.
//
//   any type to itself                a copy
//   'shor' 'long' 'magn' 'comp'       among each other when the value fits
//   'ucom' 'sing' 'doub'              (a real only when it is whole)
//   'true' 'fals'                     to 'bool' (one byte, 0 or 1)
//   'bool'                            to and from the integers, as 0 and 1
//   'TEXT' (Mac Roman) 'utf8'         among each other when every character
//   'utxt' (UTF-16) 'itxt'            fits ('itxt': the Roman script only)
//   the integers                      to the texts in decimal, and back from a
//                                     text that is one decimal integer
//   'fsrf' (the item's absolute path)  among each other while the item exists
//   'alis' (an alias record)
//   'furl' (a file URL)
//   anything                          to a 'list' holding it
#pragma once

#include "system/apple_event_descriptor_record.h"

// 0 and the coerced descriptor; otherwise errAECoercionFail (-43 for an
// item that no longer exists) with the result null.
OSErr CoerceDescriptor(const AEDesc& source, DescType toType, AEDesc& result);
