// The queue between the two passes of a recursive transfer: the counting
// pass appends one step per file, folder start, folder end and stray
// deletion it decides on; before the transfer pass the queue drops folders
// that hold nothing to do and counts what is left for the overall progress;
// the transfer pass takes the steps from the front.
//
// Use: Clear when a command starts; Append (and Last, InsertBeforeLast)
// while counting; RemoveUpToDateFolders, Recount, FileCount and ByteCount
// at the end of the counting pass; PopFront until it answers empty.
#pragma once

#include "model/transfer_spec.h"

#include <cstdint>
#include <deque>

class TransferPreflight {
public:
    // An empty queue with every count zero.
    void Reset();
    void Clear();

    void Append(const TransferSpecPtr& step);
    // Appends and answers the new number of steps.
    int AppendAndCount(const TransferSpecPtr& step);
    // Puts the step just before the last one, so that a stray's deletion
    // lands inside the folder whose end was queued last. The queue must
    // not be empty (a failed assertion otherwise).
    void InsertBeforeLast(const TransferSpecPtr& step);
    void RemoveLast();
    // The first step, taken out; empty when the queue is empty.
    TransferSpecPtr PopFront();
    void RemoveFirst();
    // The last step, left in place; empty when the queue is empty.
    TransferSpecPtr Last() const;

    // Adds one step to the counts; Recount counts every step afresh.
    void Count(const TransferSpec& step);
    void Recount();
    // Drops every folder whose steps are only up-to-date files (and empty
    // folders), innermost first; folders with a mark are kept.
    void RemoveUpToDateFolders();

    uint32_t FileCount() const { return file_count; }
    uint32_t FolderCount() const { return folder_count; }
    uint64_t ByteCount() const { return byte_count; }
    uint32_t FileDeletionCount() const { return file_deletion_count; }
    uint32_t FolderDeletionCount() const { return folder_deletion_count; }
    int Size() const { return int(mItems.size()); }
    const std::deque<TransferSpecPtr>& Items() const { return mItems; }

private:
    std::deque<TransferSpecPtr> mItems;
    // Meaningful only right after Recount.
    uint32_t file_count = 0;
    uint32_t folder_count = 0;
    uint64_t byte_count = 0;
    uint32_t file_deletion_count = 0;
    uint32_t folder_deletion_count = 0;
};
