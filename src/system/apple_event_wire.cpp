/*
 * Turns events and replies into framed bytes and back. Encoding writes the body first, since the
 * frame's length is known only then. On the receiving side TakeEventFrame cuts one body from the
 * collected bytes, and a Decode function runs a Reader over it, which checks what remains before
 * each step forward. A body counts as valid only when its outermost descriptor is a record that
 * ends exactly where the body ends.
 */
#include "system/apple_event_wire.h"

#include <cstdint>

namespace {

enum Form : uint8_t { kBytes = 0, kList = 1, kRecord = 2 };

// The smallest descriptor: type, form and an empty length.
constexpr size_t kSmallestDescriptor = 4 + 1 + 4;
// The outermost descriptor is at depth 0, so nine levels are read and a tenth is refused; this
// bounds the recursion in Reader::Descriptor.
constexpr int kMaxDepth = 8;

void PutU32(std::string& out, uint32_t value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void PutDescriptor(std::string& out, const AEDesc& desc)
{
    PutU32(out, desc.Type());
    if (desc.IsList() || desc.IsRecord()) {
        out.push_back(char(desc.IsList() ? kList : kRecord));
        PutU32(out, uint32_t(desc.Count()));
        for (size_t index = 1; index <= desc.Count(); ++index) {
            if (desc.IsRecord()) PutU32(out, desc.KeywordAt(index));
            PutDescriptor(out, *desc.Item(index));
        }
        return;
    }
    out.push_back(char(kBytes));
    PutU32(out, uint32_t(desc.Data().size()));
    out += desc.Data();
}

std::string Frame(const std::string& body)
{
    std::string frame;
    PutU32(frame, uint32_t(body.size()));
    return frame + body;
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : mBytes(bytes) {}

    size_t Remaining() const { return mBytes.size() - mAt; }

    bool U32(uint32_t& value)
    {
        if (Remaining() < 4) return false;
        value = 0;
        // The cast keeps a byte of 0x80 or more from being sign-extended, which would set all the
        // higher bits of the value.
        for (int i = 0; i < 4; ++i) value = value << 8 | uint8_t(mBytes[mAt++]);
        return true;
    }

    bool U8(uint8_t& value)
    {
        if (Remaining() < 1) return false;
        value = uint8_t(mBytes[mAt++]);
        return true;
    }

    // The result is a view into the body, not a copy; Descriptor copies it when it builds the
    // AEDesc.
    bool Bytes(size_t count, std::string_view& bytes)
    {
        if (Remaining() < count) return false;
        bytes = mBytes.substr(mAt, count);
        mAt += count;
        return true;
    }

    bool Descriptor(AEDesc& desc, int depth)
    {
        uint32_t type = 0;
        uint8_t form = 0;
        uint32_t count = 0;
        if (depth > kMaxDepth || !U32(type) || !U8(form) || !U32(count)) return false;
        if (form == kBytes) {
            std::string_view data;
            if (!Bytes(count, data)) return false;
            desc = AEDesc(type, data);
            return true;
        }
        if (form != kList && form != kRecord) return false;
        const size_t itemSize = kSmallestDescriptor + (form == kRecord ? 4 : 0);
        // Dividing avoids the overflow that multiplying the count could cause. With 30 bytes left,
        // a record can hold at most 30 / 13 = 2 items, so a count of 3 fails here before any item
        // is read.
        if (count > Remaining() / itemSize) return false;
        // The type read for a list is dropped, as MakeList sets its own; a record keeps the type
        // it was sent with.
        desc = form == kList ? AEDesc::MakeList() : AEDesc::MakeRecord(type);
        for (uint32_t index = 0; index < count; ++index) {
            uint32_t keyword = 0;
            if (form == kRecord && !U32(keyword)) return false;
            AEDesc item;
            if (!Descriptor(item, depth + 1)) return false;
            // A keyword that occurs twice leaves one item, the later one, so the record can end up
            // with fewer items than the count.
            if (form == kList ? !desc.Append(std::move(item)) : !desc.Put(keyword, std::move(item))) return false;
        }
        return true;
    }

private:
    std::string_view mBytes;
    size_t mAt = 0;
};

}  // namespace

std::string EncodeEventFrame(const AppleEventMessage& event)
{
    std::string body;
    PutU32(body, event.eventClass);
    PutU32(body, event.eventID);
    PutDescriptor(body, event.parameters);
    return Frame(body);
}

std::string EncodeReplyFrame(const AEDesc& reply)
{
    std::string body;
    PutDescriptor(body, reply);
    return Frame(body);
}

// Bytes after the first frame stay for the next call, and unless the result is Complete neither
// string is changed.
EventFrameResult TakeEventFrame(std::string& bytes, std::string& body)
{
    Reader reader(bytes);
    uint32_t length = 0;
    if (!reader.U32(length)) return EventFrameResult::NeedMore;
    // Checked before waiting for the body, so an oversized length is refused as soon as its four
    // bytes are in.
    if (length > kMaxEventFrameBytes) return EventFrameResult::Invalid;
    if (reader.Remaining() < length) return EventFrameResult::NeedMore;
    body = bytes.substr(4, length);
    bytes.erase(0, 4 + size_t(length));
    return EventFrameResult::Complete;
}

// On failure the class and id may already be overwritten, but the parameters are replaced only on
// success.
bool DecodeEventBody(std::string_view body, AppleEventMessage& event)
{
    Reader reader(body);
    AEDesc parameters;
    if (!reader.U32(event.eventClass) || !reader.U32(event.eventID) || !reader.Descriptor(parameters, 0) ||
        !parameters.IsRecord() || reader.Remaining() != 0)
        return false;
    event.parameters = std::move(parameters);
    return true;
}

bool DecodeReplyBody(std::string_view body, AEDesc& reply)
{
    Reader reader(body);
    AEDesc record;
    if (!reader.Descriptor(record, 0) || !record.IsRecord() || reader.Remaining() != 0) return false;
    reply = std::move(record);
    return true;
}
