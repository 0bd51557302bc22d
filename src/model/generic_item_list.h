// A list of variable-length records with 1-based positions in list order and
// identifiers that stay valid while other records come and go. The record
// type supplies a measuring function and a byte-swap function for records
// loaded from the flat, tagged form. Records are never moved to change their
// position: only the 32-bit order entries move.
//
// Use: construct with the record type's two functions; InsertRecord,
// GetRecord, ReplaceRecord, RemoveRecord; or LoadFlat a whole list from a
// Handle.
#pragma once

#include "core/memory_manager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GenericItemList {
public:
    // The length of the record at `record`, looking at no more than
    // `available` bytes; -1 when no complete, well-formed record lies within
    // them. Flat lists come from outside, so every record is measured this
    // way before the list takes it.
    using MeasureFunction = long (*)(const void* record, size_t available);
    // Turns a record loaded from the flat form into the machine's byte order.
    using SwapFunction = void (*)(void* record);

    GenericItemList(MeasureFunction measure, SwapFunction swap);

    int32_t Count() const { return int32_t(mOrder.size()); }

    // Copies the record at the position into the buffer; false when the
    // position is outside 1...Count or the record is larger than the buffer.
    bool GetRecord(int32_t position, size_t bufferSize, void* buffer) const;
    // Inserts a copy of the record (measured within recordBufferSize bytes)
    // at the position, clamped to 1...Count + 1; returns the position used
    // and its new identifier. -1 and no change for a malformed record.
    int32_t InsertRecord(int32_t position, const void* record, size_t recordBufferSize, uint32_t& identifier);
    // Removes the record at the position, copying it out first when a buffer
    // is given; false, and nothing removed, when the position is outside the
    // list or the record does not fit the buffer.
    bool RemoveRecord(int32_t position, size_t bufferSize, void* buffer);
    // Replaces the record with that identifier; its position, or -1 when the
    // identifier is unknown or removed or the new record is malformed.
    int32_t ReplaceRecord(uint32_t identifier, const void* record, size_t recordBufferSize);

    // 0 when the position is outside the list.
    uint32_t GetRecordID(int32_t position) const;
    // -1 when the identifier is unknown or removed.
    int32_t IndexOfID(uint32_t identifier) const;

    // Replaces the list by the records of the flat form: the tag (most
    // significant byte first), then the records back to back up to the end.
    // -50 and no change when the tag differs or a record does not measure
    // whole within the bytes (a truncated or malformed list). Identifiers
    // are 1 to Count in list order afterwards.
    int16_t LoadFlat(Handle flat, uint32_t tag);
    int16_t LoadFlat(const uint8_t* bytes, size_t size, uint32_t tag);

private:
    static constexpr uint32_t kRemoved = 0xFFFFFFFF;

    long MeasureAt(uint32_t offset) const;
    // Adds delta to every stored offset above the given one.
    void ShiftOffsetsAbove(uint32_t offset, long delta);

    std::vector<uint8_t> mData;
    std::vector<uint32_t> mIDs;    // offset per identifier from mFirstID, kRemoved once removed
    std::vector<uint32_t> mOrder;  // offset per position
    MeasureFunction mMeasure;
    SwapFunction mSwap;
    uint32_t mFirstID = 1;
    uint32_t mNextID = 1;
};
