/*
 * Converts between the struct and its wire form: a flags word, then the fields whose bit is set,
 * in the order size, uid and gid, permissions, times. Decode, Encode and EncodedLength each spell
 * out that layout, so a change to one must be made in the others.
 */
#include "protocol/sftp/file_attributes.h"

#include "core/transcript.h"
#include "model/listing_entry_conversions.h"
#include "protocol/sftp/mem_buff.h"
#include "system/date_text.h"

// A field whose bit is clear keeps its earlier value, so ask Has before using one.
void SFTPFileAttributes::Decode(mem_buff& buffer)
{
    flags = uint32_t(buffer.getnet32());
    if (Has(SIZE))
        size = uint64_t(buffer.getnet64());
    if (Has(UIDGID)) {
        uid = uint32_t(buffer.getnet32());
        gid = uint32_t(buffer.getnet32());
    }
    if (Has(PERMISSIONS))
        permissions = uint32_t(buffer.getnet32());
    if (Has(ACMODTIME)) {
        atime = uint32_t(buffer.getnet32());
        mtime = uint32_t(buffer.getnet32());
    }
    if (Has(EXTENDED)) {
        // Each pair is at least 8 bytes: a count beyond what is left ends at
        // the buffer's end instead of looping over nothing.
        uint32_t pairs = uint32_t(buffer.getnet32());
        while (pairs-- > 0 && buffer.count() >= 8) {
            buffer.skipstring();
            buffer.skipstring();
        }
    }
}

void SFTPFileAttributes::Encode(mem_buff& buffer) const
{
    // No pairs are written, so the bit must go too; otherwise the receiver would read the
    // following bytes as a pair count.
    const uint32_t sent = flags & ~uint32_t(EXTENDED);
    buffer.putnet32(sent);
    if (Has(SIZE))
        buffer.putnet64(size);
    if (Has(UIDGID)) {
        buffer.putnet32(uid);
        buffer.putnet32(gid);
    }
    if (Has(PERMISSIONS))
        buffer.putnet32(permissions);
    if (Has(ACMODTIME)) {
        buffer.putnet32(atime);
        buffer.putnet32(mtime);
    }
}

uint32_t SFTPFileAttributes::EncodedLength() const
{
    // With SIZE and PERMISSIONS set this gives 4 + 8 + 4 = 16, the flags word included.
    return 4 + (Has(SIZE) ? 8 : 0) + (Has(UIDGID) ? 8 : 0) + (Has(PERMISSIONS) ? 4 : 0) + (Has(ACMODTIME) ? 8 : 0);
}

void SFTPFileAttributes::Dump() const
{
    if (Has(SIZE))
        tprintf("   SSH2_FILEXFER_ATTR_SIZE %lld\n", static_cast<long long>(size));
    if (Has(UIDGID))
        tprintf("   SSH2_FILEXFER_ATTR_UIDGID %u %u\n", uid, gid);
    if (Has(PERMISSIONS))
        tprintf("   SSH2_FILEXFER_ATTR_PERMISSIONS 0x%x\n", permissions);
    if (Has(ACMODTIME))
        tprintf("   SSH2_FILEXFER_ATTR_ACMODTIME %s %s\n",
                formatISO8601String(atime + kSecondsFrom1904To1970).c_str(),
                formatISO8601String(mtime + kSecondsFrom1904To1970).c_str());
}
