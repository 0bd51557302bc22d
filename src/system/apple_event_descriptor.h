// What the Apple-event handlers, the Finder-comment senders and the
// web-address sheet do with descriptors: bring one to one of several
// acceptable types; read an integer, a text, a file or a list of files out
// of one; make descriptors of integers, texts, memory blocks and files.
//
// Every operation that makes a descriptor first sets its output to the null
// descriptor, so a failure leaves a null one behind; every one reports a
// result code (0 for success), except the two text readers, which raise
// OSError. A file travels as 'fsrf' (its absolute path) or 'alis' (an alias
// record); lists of files are read in order, nested lists flattened.
#pragma once

#include "core/memory_manager.h"
#include "system/apple_event_descriptor_coercion.h"
#include "system/apple_event_descriptor_record.h"
#include "system/file_ref.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// The source as the first of the types it can become ('****' and 'best'
// take it as it is). 0 with no types; otherwise the last type's error, a
// failed coercion reported as errAECantSupplyType.
OSErr CoerceDesc(const AEDesc& source, AEDesc& result, std::initializer_list<DescType> acceptableTypes);

// Leaves desc alone when its type is one of the four ('null' marks an empty
// slot; filled slots come first); otherwise coerces it into holder and
// points desc at holder. An object specifier that cannot be coerced gives
// paramErr: this program resolves no objects.
OSErr CoerceDescToOneOf(const AEDesc*& desc, AEDesc& holder, DescType type1, DescType type2 = typeNull,
                        DescType type3 = typeNull, DescType type4 = typeNull);

// The value of a 'long', 'magn', 'shor' or 'ldt ' (a date past 32 bits
// saturates at 0xFFFFFFFF), or of a descriptor that becomes one.
OSErr GetDescInteger(const AEDesc& desc, int32_t& value);

// The text of a 'utf8', 'TEXT' or 'itxt' descriptor (up to its first NUL),
// UTF-8 when it is valid UTF-8 and Mac Roman otherwise. Returns 0; raises
// OSError: the coercion's code, errAEEventFailed for a script other than
// Roman, errAETypeError for any other type.
OSErr GetDescString(const AEDesc& desc, std::string& text);
// The same, at most 255 bytes of it (cut anywhere) and a NUL.
OSErr GetDescText255(const AEDesc& desc, char (&buffer)[256]);

// The item of an 'fsrf' or 'alis' descriptor, or of one that becomes one.
OSErr GetDescFSRef(const AEDesc& desc, std::optional<Utilities::FileRef>& file);
// Every file of the descriptor, or of the list, in order; the first error
// ends the walk.
OSErr GetDescFSRefList(const AEDesc& desc, std::vector<Utilities::FileRef>& files);

// 8 bytes for 'comp', 'ucom' and 'ldt ' (sign-extended), else 4.
OSErr CreateIntegerDesc(int32_t value, DescType type, AEDesc& result);
OSErr CreateLongDesc(uint32_t value, DescType type, AEDesc& result);
// The block's bytes (nilHandleErr for no block).
OSErr CreateDescFromHandle(Handle handle, DescType type, AEDesc& result);
// The bytes; an 'itxt' gets the header of the Roman script first.
OSErr CreateDescFromBytes(const void* bytes, size_t length, DescType type, AEDesc& result);
// A 'TEXT' request for text that is not ASCII but is valid UTF-8 makes a
// 'utf8' descriptor; the NUL is not part of the data.
OSErr CreateStringDesc(const char* text, DescType type, AEDesc& result);
// typeAlias or typeFSRef; paramErr for another type.
OSErr CreateFSRefDesc(const Utilities::FileRef& file, DescType type, AEDesc& result);
