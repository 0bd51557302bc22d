/*
 * Holds the unread bytes between offset and end of one malloc'd block. Writes append at end once
 * allocate has made room; reads take from offset and advance it through consumed, which shortens
 * mark to match. The code relies on offset <= end <= alloc. A write may move the block or its
 * contents, so a pointer from bytes() does not outlive it.
 */
#include "protocol/sftp/mem_buff.h"

#include "protocol/sftp/assertion_report.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

mem_buff::mem_buff() : data(static_cast<uint8_t*>(malloc(kGrowth))), alloc(kGrowth)
{
    if (!data)
        throw std::bad_alloc();
}

mem_buff::~mem_buff()
{
    free(data);
}

void mem_buff::allocate(uint32_t n)
{
    SFTP_CHECK(end <= alloc);
    SFTP_CHECK(end >= offset);
    if (uint64_t(end) + n <= alloc)
        return;
    // With alloc 4096, offset 3000, end 4000 and n 500, the 1000 unread bytes move to the front
    // and end becomes 1000. mark counts from offset, so it stays valid.
    if (uint64_t(end - offset) + n <= alloc) {
        // Compact before growing: a buffer filled and drained in turn stays
        // near the size of its largest packet.
        memmove(data, data + offset, end - offset);
        end -= offset;
        offset = 0;
        return;
    }
    // From 4096, n = 100 grows to 8192 and n = 10000 to 14096.
    const uint64_t grown = uint64_t(alloc) + (n <= kGrowth ? kGrowth : n);
    if (grown > UINT32_MAX)
        throw std::bad_alloc();
    // A separate pointer keeps the old block owned by data if realloc fails.
    auto* bigger = static_cast<uint8_t*>(realloc(data, grown));
    if (!bigger)
        throw std::bad_alloc();
    data = bigger;
    alloc = static_cast<uint32_t>(grown);
}

void mem_buff::putbytes(const void* bytes, uint32_t n)
{
    allocate(n);
    if (n)
        memcpy(data + end, bytes, n);
    end += n;
}

void mem_buff::putbyte(uint8_t b)
{
    putbytes(&b, 1);
}

void mem_buff::putnet32(uint32_t v)
{
    const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    putbytes(bytes, 4);
}

void mem_buff::putnet64(uint64_t v)
{
    putnet32(uint32_t(v >> 32));
    putnet32(uint32_t(v));
}

void mem_buff::putstring(const char* text)
{
    putstring(text, static_cast<uint32_t>(strlen(text)));
}

void mem_buff::putstring(const void* bytes, uint32_t length)
{
    putnet32(length);
    putbytes(bytes, length);
}

bool mem_buff::peeknet32(uint32_t* v) const
{
    if (count() < 4)
        return false;
    const uint8_t* p = data + offset;
    *v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    return true;
}

void mem_buff::consumed(uint32_t n)
{
    offset += n;
    // Reading beyond the marked point leaves mark at 0 instead of wrapping.
    mark = mark > n ? mark - n : 0;
}

uint8_t mem_buff::getbyte()
{
    const uint32_t len = std::min<uint32_t>(count(), 1);
    if (!SFTP_CHECK(len == 1))
        return 0;
    const uint8_t b = data[offset];
    consumed(1);
    return b;
}

int32_t mem_buff::getnet32()
{
    // Missing bytes count as zero: if only 01 02 are left, the result is 0x01020000.
    uint8_t word[4] = {};
    const uint32_t len = std::min<uint32_t>(count(), 4);
    memcpy(word, data + offset, len);
    consumed(len);
    SFTP_CHECK(len == 4);
    return int32_t(uint32_t(word[0]) << 24 | uint32_t(word[1]) << 16 | uint32_t(word[2]) << 8 | word[3]);
}

int64_t mem_buff::getnet64()
{
    const uint64_t high = uint32_t(getnet32());
    // Without the uint32_t cast a low half of 0x80000000 or more would sign-extend and overwrite
    // the high half.
    const uint64_t low = uint32_t(getnet32());
    return int64_t(high << 32 | low);
}

void mem_buff::getbytes(void* dest, uint32_t* n)
{
    // Unlike the other reads, getting less than asked for is not reported here; *n tells the
    // caller.
    const uint32_t got = std::min(*n, count());
    if (got)
        memcpy(dest, data + offset, got);
    consumed(got);
    *n = got;
}

std::string mem_buff::getstdstring()
{
    const uint32_t length = uint32_t(getnet32());
    const uint32_t got = std::min(length, count());
    SFTP_CHECK(got == length);
    std::string text(reinterpret_cast<const char*>(data + offset), got);
    consumed(got);
    return text;
}

void mem_buff::skipbytes(int64_t n)
{
    if (!SFTP_CHECK(n >= 0))
        return;
    consumed(static_cast<uint32_t>(std::min<int64_t>(n, count())));
}

void mem_buff::skipstring()
{
    // The cast keeps a length such as 0xFFFFFFFF positive, so skipbytes cuts it to the unread
    // bytes.
    skipbytes(uint32_t(getnet32()));
}

void mem_buff::setmark(int64_t n)
{
    SFTP_CHECK(n >= 0);
    mark = static_cast<uint32_t>(std::clamp<int64_t>(n, 0, UINT32_MAX));
}

void mem_buff::skiptomark()
{
    // Added in 64 bits so that a huge mark cannot wrap round to a position before end.
    const uint64_t target = uint64_t(offset) + mark;
    offset = SFTP_CHECK(target <= end) ? static_cast<uint32_t>(target) : end;
    mark = 0;
}

void mem_buff::rewind(uint32_t n)
{
    SFTP_CHECK(offset >= n);
    const uint32_t back = std::min(n, offset);
    offset -= back;
    // From offset 12 and mark 8, rewinding 4 gives 8 and 12: the marked point stays at 20.
    mark += back;
}
