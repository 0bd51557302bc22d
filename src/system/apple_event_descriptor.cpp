/*
 * Reads integers, texts and files out of descriptors and builds descriptors from them. The readers
 * share one path: CoerceDescToOneOf either keeps the caller's descriptor or coerces it into a
 * local holder, and a switch on the resulting type then decodes the data. The makers for texts,
 * blocks and files end in CreateDescFromBytes, which alone adds the 'itxt' header that
 * GetDescString skips. Numbers travel in the machine's byte order.
 */
#include "system/apple_event_descriptor.h"

#include "core/error.h"
#include "core/text_conversion.h"
#include "core/throw_with_backtrace.h"
#include "system/alias.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr OSErr kParamErr = -50;
constexpr OSErr kItemNotFound = -43;
constexpr OSErr kNilHandleErr = -109;

// This program resolves no object specifiers: every one fails.
OSErr ResolveObjectSpecifier(const AEDesc& /*specifier*/, AEDesc& result)
{
    result.Dispose();
    return kParamErr;
}

// The bytes up to the first NUL.
std::string UpToNul(std::string_view bytes)
{
    return std::string(bytes.substr(0, std::min(bytes.find('\0'), bytes.size())));
}

// The size must match exactly, so truncated or oversized data is refused and value stays
// untouched. The copy avoids reading through a pointer that may not be aligned for T.
template <class T>
bool ReadValue(const std::string& data, T& value)
{
    if (data.size() != sizeof value) return false;
    std::memcpy(&value, data.data(), sizeof value);
    return true;
}

template <class T>
std::string BytesOf(T value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The file is added only after a successful read, so an error leaves the list as it was.
OSErr AppendFile(const AEDesc& desc, std::vector<Utilities::FileRef>& files)
{
    std::optional<Utilities::FileRef> file;
    if (OSErr error = GetDescFSRef(desc, file)) return error;
    files.push_back(std::move(*file));
    return 0;
}

}  // namespace

// The source must be a different object from result, which is emptied before the source is read.
// Types are tried in the caller's order and the first success ends the search, so put the
// preferred type first.
OSErr CoerceDesc(const AEDesc& source, AEDesc& result, std::initializer_list<DescType> acceptableTypes)
{
    result.Dispose();
    OSErr error = 0;
    for (DescType type : acceptableTypes) {
        if (type == typeWildCard || type == typeBest || type == source.Type()) {
            result = source;
            return 0;
        }
        error = CoerceDescriptor(source, type, result);
        if (error == 0) return 0;
    }
    result.Dispose();
    // Only the plain "no such coercion" code is replaced; a more telling one, such as -43 for an
    // alias whose item is gone, reaches the caller.
    return error == errAECoercionFail ? errAECantSupplyType : error;
}

// When desc is redirected it points into the caller's holder, so the holder must live as long as
// desc is used.
OSErr CoerceDescToOneOf(const AEDesc*& desc, AEDesc& holder, DescType type1, DescType type2, DescType type3,
                        DescType type4)
{
    const DescType types[] = {type1, type2, type3, type4};
    // The empty slots take part in this search. With fewer than four types a null descriptor
    // therefore matches and passes through with 0, and the reader's default case has to turn it
    // away.
    if (std::find(std::begin(types), std::end(types), desc->Type()) != std::end(types)) return 0;

    size_t filled = 0;
    while (filled < 4 && types[filled] != typeNull) ++filled;
    AEDesc coerced;
    OSErr error = 0;
    // An initializer list has its length fixed where it is written, so each count of filled slots
    // needs a call of its own.
    switch (filled) {
    case 0:
        error = CoerceDesc(*desc, coerced, {});
        break;
    case 1:
        error = CoerceDesc(*desc, coerced, {types[0]});
        break;
    case 2:
        error = CoerceDesc(*desc, coerced, {types[0], types[1]});
        break;
    case 3:
        error = CoerceDesc(*desc, coerced, {types[0], types[1], types[2]});
        break;
    default:
        error = CoerceDesc(*desc, coerced, {types[0], types[1], types[2], types[3]});
        break;
    }
    if (error == 0) {
        // Coerced first, so that desc may already point at holder.
        holder = std::move(coerced);
        desc = &holder;
        return 0;
    }
    if (desc->Type() == typeObjectSpecifier) {
        AEDesc resolved;
        return ResolveObjectSpecifier(*desc, resolved);
    }
    return error;
}

OSErr GetDescInteger(const AEDesc& desc, int32_t& value)
{
    const AEDesc* source = &desc;
    AutoAEDesc holder;
    // The order matters for text: "3000000000" does not fit 'long', so the next type, 'magn',
    // takes it.
    if (OSErr error = CoerceDescToOneOf(source, holder, typeSInt32, typeUInt32, typeLongDateTime, typeSInt16)) {
        return error;
    }
    const std::string& data = source->Data();
    switch (source->Type()) {
    case typeSInt32:
    case typeUInt32: {
        uint32_t bits = 0;
        if (!ReadValue(data, bits)) return errAECorruptData;
        // The bits are kept, not the number: an unsigned 3000000000 comes out as -1294967296, and
        // the caller casts back to uint32_t to recover it.
        value = static_cast<int32_t>(bits);
        return 0;
    }
    case typeSInt16: {
        int16_t shortValue = 0;
        if (!ReadValue(data, shortValue)) return errAECorruptData;
        value = shortValue;
        return 0;
    }
    case typeLongDateTime: {
        // Seconds since 1904 as an unsigned 32-bit count, saturated.
        int64_t date = 0;
        if (!ReadValue(data, date)) return errAECorruptData;
        const auto bits = static_cast<uint64_t>(date);
        // A negative date has its upper bits set once it is unsigned, so it saturates like one
        // that is too large. Both come out as -1 in the signed result.
        value = static_cast<int32_t>((bits >> 32) == 0 ? static_cast<uint32_t>(bits) : 0xFFFFFFFFu);
        return 0;
    }
    default:
        return errAETypeError;
    }
}

OSErr GetDescString(const AEDesc& desc, std::string& text)
{
    text.clear();
    const AEDesc* source = &desc;
    AutoAEDesc holder;
    if (OSErr error = CoerceDescToOneOf(source, holder, typeUTF8Text, typeChar, typeIntlText)) {
        ThrowWithBacktrace(OSError(error));
    }
    const std::string& data = source->Data();
    switch (source->Type()) {
    case typeUTF8Text:
    case typeChar:
        text = Utilities::FromUTF8OrMacRoman(UpToNul(data));
        return 0;
    case typeIntlText: {
        // A script code and a language code, then the text.
        if (data.size() < 4) ThrowWithBacktrace(OSError(errAECorruptData));
        uint16_t script = 0;
        std::memcpy(&script, data.data(), sizeof script);
        if (script != 0) ThrowWithBacktrace(OSError(errAEEventFailed));
        // The text starts after two 16-bit codes, and the size test above keeps substr within the
        // data.
        text = Utilities::FromUTF8OrMacRoman(UpToNul(std::string_view(data).substr(4)));
        return 0;
    }
    default:
        ThrowWithBacktrace(OSError(errAETypeError));
    }
}

OSErr GetDescText255(const AEDesc& desc, char (&buffer)[256])
{
    std::string text;
    GetDescString(desc, text);
    // The last of the 256 bytes is kept for the NUL: a text of 300 bytes gives 255 and the NUL at
    // index 255. If GetDescString raises, the buffer has not been touched.
    const size_t length = std::min<size_t>(text.size(), 255);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return 0;
}

OSErr GetDescFSRef(const AEDesc& desc, std::optional<Utilities::FileRef>& file)
{
    file.reset();
    const AEDesc* source = &desc;
    AutoAEDesc holder;
    if (OSErr error = CoerceDescToOneOf(source, holder, typeFSRef, typeAlias)) return error;
    const std::string& data = source->Data();
    try {
        switch (source->Type()) {
        case typeFSRef:
            // The path must be absolute, and it may hold no NUL because C path functions would
            // stop there and see a shorter path.
            if (data.empty() || data[0] != '/' || data.find('\0') != std::string::npos) return errAECorruptData;
            file.emplace(data, false);
            return 0;
        case typeAlias:
            file = Utilities::Alias(std::vector<uint8_t>(data.begin(), data.end())).Resolve();
            return file ? 0 : kItemNotFound;
        default:
            return errAETypeError;
        }
    } catch (const NumericError& error) {
        file.reset();
        return static_cast<OSErr>(error.GetCode());
    }
}

OSErr GetDescFSRefList(const AEDesc& desc, std::vector<Utilities::FileRef>& files)
{
    files.clear();
    if (!desc.IsList()) return AppendFile(desc, files);
    // Nested lists are walked with a stack of our own: a list of lists from
    // another process must not be able to exhaust the call stack.
    std::vector<std::pair<const AEDesc*, size_t>> lists{{&desc, 1}};
    // Each entry is a list and the number of its next item, counted from 1; a null item marks the
    // end of that list. For {a, {b, c}, d} the inner list is pushed after a, gives b and c, is
    // popped, and the outer one goes on with d. On an error the files already read stay in the
    // output.
    while (!lists.empty()) {
        auto& [list, next] = lists.back();
        const AEDesc* item = list->Item(next);
        if (item == nullptr) {
            lists.pop_back();
            continue;
        }
        // Advanced before the push below: emplace_back may move the vector's storage and leave
        // next dangling, and without the advance the same nested list would be entered again and
        // again.
        ++next;
        if (item->IsList()) {
            lists.emplace_back(item, 1);
        } else if (OSErr error = AppendFile(*item, files)) {
            return error;
        }
    }
    return 0;
}

OSErr CreateIntegerDesc(int32_t value, DescType type, AEDesc& result)
{
    if (type == typeSInt64 || type == typeUInt64 || type == typeLongDateTime) {
        // Widened before its bytes are taken, so -1 fills all 8 bytes with 0xFF.
        result = AEDesc(type, BytesOf(static_cast<int64_t>(value)));
    } else {
        result = AEDesc(type, BytesOf(value));
    }
    return 0;
}

OSErr CreateLongDesc(uint32_t value, DescType type, AEDesc& result)
{
    result = AEDesc(type, BytesOf(value));
    return 0;
}

OSErr CreateDescFromHandle(Handle handle, DescType type, AEDesc& result)
{
    result.Dispose();
    if (handle == nullptr || *handle == nullptr) return kNilHandleErr;
    // Blocks never move here, so there is no lock state to keep.
    return CreateDescFromBytes(*handle, static_cast<size_t>(GetHandleSize(handle)), type, result);
}

OSErr CreateDescFromBytes(const void* bytes, size_t length, DescType type, AEDesc& result)
{
    result.Dispose();
    // A null pointer is accepted for length 0 and gives a descriptor with empty data.
    if (bytes == nullptr && length != 0) return kParamErr;
    std::string data;
    if (type == typeIntlText) data.assign(4, '\0');  // script Roman, language 0
    if (length != 0) data.append(static_cast<const char*>(bytes), length);
    result = AEDesc(type, data);
    return 0;
}

OSErr CreateStringDesc(const char* text, DescType type, AEDesc& result)
{
    result.Dispose();
    if (text == nullptr) return kParamErr;
    const size_t length = std::strlen(text);
    // Coercion reads 'TEXT' as Mac Roman, so UTF-8 bytes under that label would turn into other
    // characters. The bytes C3 A9 are relabelled 'utf8'; a lone E9 is not valid UTF-8 and stays
    // 'TEXT'.
    if (type == typeChar && !Utilities::IsASCII(text, length) && Utilities::IsValidUTF8(text, length)) {
        type = typeUTF8Text;
    }
    return CreateDescFromBytes(text, length, type, result);
}

OSErr CreateFSRefDesc(const Utilities::FileRef& file, DescType type, AEDesc& result)
{
    result.Dispose();
    try {
        if (type == typeAlias) {
            const Utilities::Alias alias(file);
            // The record belongs to the local alias, so its bytes are copied into the descriptor
            // before the alias goes out of scope.
            return CreateDescFromBytes(alias.GetRecord().data(), alias.GetRecord().size(), type, result);
        }
        if (type == typeFSRef) {
            const std::string path = file.GetPath();
            return CreateDescFromBytes(path.data(), path.size(), type, result);
        }
        return kParamErr;
    } catch (const NumericError& error) {
        result.Dispose();
        return static_cast<OSErr>(error.GetCode());
    }
}
