// The two small buffers whose contents a saved download state includes:
// OutletPtr, the growable byte buffer in which decoders keep unconsumed
// bytes, and RLE90State, the run-length state of BinHex 4.0 decoding. Both
// save themselves as tagged blocks in host byte order (little-endian):
// 'OTP1' (bytes "1PTO"), a 32-bit length and the bytes; 'RLE1' (bytes
// "1ELR"), the length 3 and the three state bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using OSErr = int16_t;

// What receives decoded bytes.
class Outlet {
public:
    virtual ~Outlet() = default;
    virtual OSErr Append(const void* bytes, int64_t length) = 0;
};

class OutletPtr : public Outlet {
public:
    OutletPtr() = default;
    OutletPtr(const OutletPtr&) = delete;
    OutletPtr& operator=(const OutletPtr&) = delete;

    // Empty; a block larger than 2048 bytes is given back.
    void Reset();
    // Appends the 'OTP1' block to the saved bytes.
    void SaveToHandle(std::string& handle) const;
    // Reads an 'OTP1' block at offset, which moves past it; -50 when the
    // block is short or has another tag (the buffer and offset unchanged).
    OSErr RestoreFromHandle(const std::string& handle, size_t& offset);
    // -108 when memory runs out, with the buffer unchanged.
    OSErr Append(const void* bytes, int64_t length) override;
    OSErr Assign(const void* bytes, int64_t length);
    // Removes the first n bytes; n at or beyond the length empties it.
    void Consume(int64_t n);
    // Cuts n bytes off the end (never below 0); returns length − n before the clamp.
    int64_t Truncate(int64_t n);

    const uint8_t* Data() const { return mData.get(); }
    uint8_t* Data() { return mData.get(); }
    int64_t Length() const { return mLength; }
    int64_t Capacity() const { return mCapacity; }

private:
    int64_t mCapacity = 0;
    std::unique_ptr<uint8_t[]> mData;
    int64_t mLength = 0;
};

// BinHex 4.0 run-length decoding: 0x90 n repeats the previous byte n − 1
// more times, 0x90 0 is a literal 0x90. A run may span calls and saved states.
class RLE90State {
public:
    // Forgets a pending marker only.
    void Reset() { mMarkerPending = 0; }
    void Save(std::string& handle) const;
    // Needs 11 bytes at offset, the tag 'RLE1' and the length 3; else -50.
    OSErr Restore(const std::string& handle, size_t& offset);
    OSErr Decode(const uint8_t* bytes, int64_t length, Outlet& out);

    uint8_t LastByte() const { return mLast; }
    bool MarkerPending() const { return mMarkerPending != 0; }
    bool HaveLast() const { return mHaveLast != 0; }

private:
    uint8_t mLast = 0;
    uint8_t mMarkerPending = 0;
    uint8_t mHaveLast = 0;
};

// Host-order (little-endian) numbers appended to and read from saved bytes.
void AppendLE32(std::string& handle, uint32_t value);
// False when fewer than 4 bytes remain at offset.
bool ReadLE32(const std::string& handle, size_t& offset, uint32_t& value);
// A counted part: a 32-bit length and that many bytes; false (offset
// unchanged) when they run past the end.
bool ReadCounted(const std::string& handle, size_t& offset, std::string& part);
