/*
 * Buffers bytes and decodes 0x90 run lengths, and writes both kinds of state to a string as tagged
 * blocks that can be read back. Readers take an offset and advance it only when the whole item was
 * good, so blocks can be read one after another in the order they were written. RLE90State::Decode
 * sends its output to any Outlet, OutletPtr being one, and keeps its state in members so that a
 * run may be split between calls.
 */
#include "transfer/outlet.h"

#include <cstring>
#include <new>

namespace {

constexpr uint32_t kOutletTag = 0x4F545031;  // 'OTP1'
constexpr uint32_t kRLETag = 0x524C4531;     // 'RLE1'
constexpr int64_t kGrowth = 2048;
constexpr OSErr kParamErr = -50;
constexpr OSErr kMemFullErr = -108;

}  // namespace

void AppendLE32(std::string& handle, uint32_t value)
{
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                           char((value >> 24) & 0xFF)};
    handle.append(bytes, 4);
}

bool ReadLE32(const std::string& handle, size_t& offset, uint32_t& value)
{
    // The offset is compared first because the unsigned subtraction would wrap for an offset past
    // the end.
    if (offset > handle.size() || handle.size() - offset < 4) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(handle.data() + offset);
    value = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    offset += 4;
    return true;
}

bool ReadCounted(const std::string& handle, size_t& offset, std::string& part)
{
    // Works on a copy of the offset, so a good length followed by too few bytes leaves the
    // caller's offset where it was.
    size_t at = offset;
    uint32_t length = 0;
    if (!ReadLE32(handle, at, length) || handle.size() - at < length) return false;
    part.assign(handle, at, length);
    offset = at + length;
    return true;
}

void OutletPtr::Reset()
{
    mLength = 0;
    // Append and Assign allocate more than kGrowth bytes each time, so an allocated block is freed
    // here and Data() is null afterwards.
    if (mCapacity > kGrowth) {
        mData.reset();
        mCapacity = 0;
    }
}

void OutletPtr::SaveToHandle(std::string& handle) const
{
    AppendLE32(handle, kOutletTag);
    AppendLE32(handle, static_cast<uint32_t>(mLength));
    if (mLength > 0) handle.append(reinterpret_cast<const char*>(mData.get()), static_cast<size_t>(mLength));
}

OSErr OutletPtr::RestoreFromHandle(const std::string& handle, size_t& offset)
{
    size_t at = offset;
    uint32_t tag = 0;
    uint32_t length = 0;
    if (!ReadLE32(handle, at, tag) || tag != kOutletTag || !ReadLE32(handle, at, length)) return kParamErr;
    if (handle.size() - at < length) return kParamErr;
    // The block has been checked by now, so a malformed one never costs the old contents. If
    // Append then runs out of memory, the buffer is left empty and offset unmoved.
    Reset();
    if (OSErr error = Append(handle.data() + at, length); error != 0) return error;
    offset = at + length;
    return 0;
}

OSErr OutletPtr::Append(const void* bytes, int64_t length)
{
    if (length <= 0) return 0;
    // With 3000 bytes held in a capacity of 3048, appending 100 allocates 3000 + 100 + 2048 =
    // 5148. The old block is freed before bytes is copied, so bytes must not point into this
    // buffer.
    if (mCapacity - mLength < length) {
        const int64_t capacity = mLength + length + kGrowth;
        std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(capacity)]);
        if (!block) return kMemFullErr;
        if (mLength > 0) std::memcpy(block.get(), mData.get(), static_cast<size_t>(mLength));
        mData = std::move(block);
        mCapacity = capacity;
    }
    std::memcpy(mData.get() + mLength, bytes, static_cast<size_t>(length));
    mLength += length;
    return 0;
}

OSErr OutletPtr::Assign(const void* bytes, int64_t length)
{
    if (length < 0) return kParamErr;
    // The old contents are not carried over, since they are about to be replaced.
    if (mCapacity < length) {
        std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(length + kGrowth)]);
        if (!block) return kMemFullErr;
        mData = std::move(block);
        mCapacity = length + kGrowth;
    }
    if (length > 0) std::memmove(mData.get(), bytes, static_cast<size_t>(length));
    mLength = length;
    return 0;
}

void OutletPtr::Consume(int64_t n)
{
    if (n <= 0) return;
    if (n >= mLength) {
        Reset();
        return;
    }
    // The ranges may overlap, hence memmove: "ABCDE" less 2 bytes becomes "CDE".
    std::memmove(mData.get(), mData.get() + n, static_cast<size_t>(mLength - n));
    mLength -= n;
}

int64_t OutletPtr::Truncate(int64_t n)
{
    // With length 5 and n 8 this returns -3 and leaves the length 0.
    const int64_t result = mLength - n;
    mLength = std::max<int64_t>(0, result);
    return result;
}

void RLE90State::Save(std::string& handle) const
{
    AppendLE32(handle, kRLETag);
    AppendLE32(handle, 3);
    const char bytes[3] = {char(mLast), char(mMarkerPending), char(mHaveLast)};
    handle.append(bytes, 3);
}

OSErr RLE90State::Restore(const std::string& handle, size_t& offset)
{
    // 11 is tag, length and three state bytes. This one test covers both reads below, whose
    // results therefore need no check.
    if (offset > handle.size() || handle.size() - offset < 11) return kParamErr;
    size_t at = offset;
    uint32_t tag = 0;
    uint32_t length = 0;
    ReadLE32(handle, at, tag);
    ReadLE32(handle, at, length);
    if (tag != kRLETag || length != 3) return kParamErr;
    const auto* p = reinterpret_cast<const uint8_t*>(handle.data() + at);
    // Flags are 0 or 1; anything else is not a state this class wrote.
    if (p[1] > 1 || p[2] > 1) return kParamErr;
    mLast = p[0];
    mMarkerPending = p[1];
    mHaveLast = p[2];
    offset = at + 3;
    return 0;
}

OSErr RLE90State::Decode(const uint8_t* bytes, int64_t length, Outlet& out)
{
    uint8_t stage[512];
    size_t staged = 0;
    // Collects output in stage so that the outlet gets blocks of up to 512 bytes and not single
    // ones.
    const auto put = [&](uint8_t b) -> OSErr {
        if (staged == sizeof stage) {
            if (OSErr error = out.Append(stage, static_cast<int64_t>(staged)); error != 0) return error;
            staged = 0;
        }
        stage[staged++] = b;
        return 0;
    };
    for (int64_t i = 0; i < length; ++i) {
        const uint8_t b = bytes[i];
        // A pending marker is tested before b == 0x90, so 0x90 after a marker is a count of 144.
        // The bytes 41 90 04 give 41 four times: one literal and three repeats. After 90 00 the
        // literal 0x90 is itself the byte a later run repeats.
        if (mMarkerPending && b == 0) {
            if (OSErr error = put(0x90); error != 0) return error;
            mLast = 0x90;
            mHaveLast = 1;
            mMarkerPending = 0;
        } else if (mMarkerPending && mHaveLast && b >= 1) {
            // A count of 1 repeats nothing more.
            for (int n = 1; n < b; ++n)
                if (OSErr error = put(mLast); error != 0) return error;
            mMarkerPending = 0;
        } else if (b == 0x90) {
            mMarkerPending = 1;
        } else {
            // Also reached by a nonzero byte after a marker when no byte came before: there is
            // nothing to repeat, so the marker is dropped and the byte taken literally.
            if (OSErr error = put(b); error != 0) return error;
            mLast = b;
            mHaveLast = 1;
            mMarkerPending = 0;
        }
    }
    // Nothing staged outlives the call; only the three state bytes do.
    return staged > 0 ? out.Append(stage, static_cast<int64_t>(staged)) : OSErr(0);
}
