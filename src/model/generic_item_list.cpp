#include "model/generic_item_list.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int16_t kParamErr = -50;
constexpr size_t kTagBytes = 4;

}  // namespace

GenericItemList::GenericItemList(MeasureFunction measure, SwapFunction swap) : mMeasure(measure), mSwap(swap) {}

long GenericItemList::MeasureAt(uint32_t offset) const
{
    return mMeasure(mData.data() + offset, mData.size() - offset);
}

void GenericItemList::ShiftOffsetsAbove(uint32_t offset, long delta)
{
    for (uint32_t& entry : mOrder) {
        if (entry > offset) entry = uint32_t(long(entry) + delta);
    }
    for (uint32_t& entry : mIDs) {
        if (entry != kRemoved && entry > offset) entry = uint32_t(long(entry) + delta);
    }
}

bool GenericItemList::GetRecord(int32_t position, size_t bufferSize, void* buffer) const
{
    if (position < 1 || position > Count() || mData.empty()) return false;
    const uint32_t offset = mOrder[size_t(position - 1)];
    const long length = MeasureAt(offset);
    if (length < 0 || size_t(length) > bufferSize) return false;
    if (length > 0) std::memcpy(buffer, mData.data() + offset, size_t(length));
    return true;
}

int32_t GenericItemList::InsertRecord(int32_t position, const void* record, size_t recordBufferSize,
                                      uint32_t& identifier)
{
    const long length = mMeasure(record, recordBufferSize);
    if (length < 0) return -1;
    position = std::clamp(position, int32_t(1), Count() + 1);
    const auto offset = uint32_t(mData.size());
    const auto* bytes = static_cast<const uint8_t*>(record);
    mData.insert(mData.end(), bytes, bytes + length);
    mOrder.insert(mOrder.begin() + (position - 1), offset);
    mIDs.push_back(offset);
    identifier = mNextID++;
    return position;
}

bool GenericItemList::RemoveRecord(int32_t position, size_t bufferSize, void* buffer)
{
    if (position < 1 || position > Count() || mData.empty()) return false;
    const uint32_t offset = mOrder[size_t(position - 1)];
    const long length = MeasureAt(offset);
    if (length < 0) return false;
    if (buffer) {
        if (size_t(length) > bufferSize) return false;
        std::memcpy(buffer, mData.data() + offset, size_t(length));
    }
    mData.erase(mData.begin() + offset, mData.begin() + offset + length);
    mOrder.erase(mOrder.begin() + (position - 1));
    for (uint32_t& entry : mIDs) {
        if (entry == offset) entry = kRemoved;
    }
    ShiftOffsetsAbove(offset, -length);
    return true;
}

int32_t GenericItemList::ReplaceRecord(uint32_t identifier, const void* record, size_t recordBufferSize)
{
    if (identifier < mFirstID || identifier >= mNextID || mData.empty()) return -1;
    const uint32_t offset = mIDs[identifier - mFirstID];
    if (offset == kRemoved) return -1;
    const long newLength = mMeasure(record, recordBufferSize);
    if (newLength < 0) return -1;
    const long oldLength = MeasureAt(offset);
    const long delta = newLength - oldLength;
    if (delta > 0) {
        mData.insert(mData.begin() + offset + oldLength, size_t(delta), 0);
    } else if (delta < 0) {
        mData.erase(mData.begin() + offset + newLength, mData.begin() + offset + oldLength);
    }
    if (delta != 0) ShiftOffsetsAbove(offset, delta);
    std::memcpy(mData.data() + offset, record, size_t(newLength));
    return IndexOfID(identifier);
}

uint32_t GenericItemList::GetRecordID(int32_t position) const
{
    if (position < 1 || position > Count() || mNextID == mFirstID) return 0;
    const uint32_t offset = mOrder[size_t(position - 1)];
    const auto found = std::find(mIDs.begin(), mIDs.end(), offset);
    return found == mIDs.end() ? 0 : mFirstID + uint32_t(found - mIDs.begin());
}

int32_t GenericItemList::IndexOfID(uint32_t identifier) const
{
    if (identifier < mFirstID || identifier >= mNextID) return -1;
    const uint32_t offset = mIDs[identifier - mFirstID];
    if (offset == kRemoved) return -1;
    const auto found = std::find(mOrder.begin(), mOrder.end(), offset);
    return found == mOrder.end() ? -1 : int32_t(found - mOrder.begin()) + 1;
}

int16_t GenericItemList::LoadFlat(Handle flat, uint32_t tag)
{
    if (!flat) return -109;  // nilHandleErr
    return LoadFlat(reinterpret_cast<const uint8_t*>(*flat), size_t(GetHandleSize(flat)), tag);
}

int16_t GenericItemList::LoadFlat(const uint8_t* bytes, size_t size, uint32_t tag)
{
    if (size < kTagBytes) return kParamErr;
    const uint32_t found = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    if (found != tag) return kParamErr;

    std::vector<uint8_t> data(bytes + kTagBytes, bytes + size);
    std::vector<uint32_t> order;
    // Every record must lie whole inside the bytes that arrived: a length
    // that runs past the end means a cut or damaged list.
    for (size_t offset = 0; offset < data.size();) {
        const long length = mMeasure(data.data() + offset, data.size() - offset);
        if (length <= 0) return kParamErr;
        order.push_back(uint32_t(offset));
        offset += size_t(length);
    }
    for (uint32_t offset : order) mSwap(data.data() + offset);

    mData = std::move(data);
    mIDs = order;
    mOrder = std::move(order);
    mFirstID = 1;
    mNextID = 1 + uint32_t(mOrder.size());
    return 0;
}
