// mem_buff: the growable byte buffer in which the SFTP engine builds packets
// and collects what the ssh child writes. Bytes from offset to end are
// unread; mark counts the bytes still to read before a marked point (one
// packet's end). It reads and writes the SFTP wire encoding: bytes, 32- and
// 64-bit big-endian integers, and strings with a 32-bit length.
//
// Reads never go past end: a short read is reported (an assertion report)
// and yields what was there, so a length from the wire never sizes an
// allocation or moves the read position out of the written bytes.
#pragma once

#include <cstdint>
#include <string>

class mem_buff {
public:
    static constexpr uint32_t kGrowth = 4096;

    mem_buff();
    ~mem_buff();
    mem_buff(const mem_buff&) = delete;
    mem_buff& operator=(const mem_buff&) = delete;

    // ---- Writing ----
    void putbytes(const void* bytes, uint32_t n);
    void putbyte(uint8_t b);
    void putnet32(uint32_t v);
    void putnet64(uint64_t v);
    void putstring(const char* text);
    // A string of the given bytes (they may hold NULs).
    void putstring(const void* bytes, uint32_t length);

    // ---- Reading ----
    bool peeknet32(uint32_t* v) const;
    uint8_t getbyte();
    int32_t getnet32();
    int64_t getnet64();
    void getbytes(void* dest, uint32_t* n);
    std::string getstdstring();
    void skipbytes(int64_t n);
    void skipstring();

    // ---- Positioning ----
    void setmark(int64_t n);
    void skiptomark();
    void rewind(uint32_t n);
    void allocate(uint32_t n);
    // Empties the buffer; the allocation stays.
    void clear() { offset = end = mark = 0; }

    uint32_t count() const { return end - offset; }
    uint32_t getmark() const { return mark; }
    const uint8_t* bytes() const { return data + offset; }
    uint32_t allocated() const { return alloc; }
    uint32_t readOffset() const { return offset; }
    uint32_t writeEnd() const { return end; }

private:
    void consumed(uint32_t n);

    uint8_t* data = nullptr;
    uint32_t alloc = 0;
    uint32_t offset = 0;
    uint32_t end = 0;
    uint32_t mark = 0;
};
