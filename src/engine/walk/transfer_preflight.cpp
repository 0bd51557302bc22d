/*
 * Holds transfer steps in a deque that is filled at the back and drained from the front. The
 * counters stand apart from it: adding or removing a step leaves them as they were, and only
 * Reset, Recount and Count write them. Folders therefore have to be pruned before Recount, or the
 * dropped ones would still be in the totals.
 */
#include "engine/walk/transfer_preflight.h"

#include "core/assertion.h"

void TransferPreflight::Reset()
{
    mItems.clear();
    file_count = 0;
    folder_count = 0;
    byte_count = 0;
    file_deletion_count = 0;
    folder_deletion_count = 0;
}

void TransferPreflight::Clear()
{
    Reset();
}

void TransferPreflight::Append(const TransferSpecPtr& step)
{
    mItems.push_back(step);
}

int TransferPreflight::AppendAndCount(const TransferSpecPtr& step)
{
    mItems.push_back(step);
    return Size();
}

void TransferPreflight::InsertBeforeLast(const TransferSpecPtr& step)
{
    if (mItems.empty())
        AssertionFailed("!mItems.empty()", "void TransferPreflight::InsertBeforeLast(TransferSpecPtr)", __FILE__,
                        __LINE__);
    // With start, end queued, a deletion goes in as start, deletion, end.
    mItems.insert(mItems.end() - 1, step);
}

void TransferPreflight::RemoveLast()
{
    if (!mItems.empty()) mItems.pop_back();
}

TransferSpecPtr TransferPreflight::PopFront()
{
    if (mItems.empty()) return {};
    TransferSpecPtr step = mItems.front();
    mItems.pop_front();
    return step;
}

void TransferPreflight::RemoveFirst()
{
    if (!mItems.empty()) mItems.pop_front();
}

TransferSpecPtr TransferPreflight::Last() const
{
    if (mItems.empty()) return {};
    return mItems.back();
}

void TransferPreflight::Count(const TransferSpec& step)
{
    if (step.IsFileDeletion()) {
        ++file_deletion_count;
    } else if (step.IsFolderDeletion()) {
        ++folder_deletion_count;
    } else if (step.IsFolderStart()) {
        ++folder_count;
    } else if (step.IsFileToTransfer()) {
        ++file_count;
        // A negative size adds nothing; cast straight to uint64_t, -1 would add
        // 18446744073709551615.
        byte_count += uint64_t(step.GetSize() > 0 ? step.GetSize() : 0);
    }
}

void TransferPreflight::Recount()
{
    file_count = 0;
    folder_count = 0;
    byte_count = 0;
    file_deletion_count = 0;
    folder_deletion_count = 0;
    for (const TransferSpecPtr& step : mItems) {
        if (step) Count(*step);
    }
}

void TransferPreflight::RemoveUpToDateFolders()
{
    std::deque<TransferSpecPtr> kept;
    // One pass is enough for nested folders, because an inner one has collapsed before the outer
    // end arrives: start A, start B, up-to-date file, end B leaves start A, and end A then leaves
    // nothing.
    for (const TransferSpecPtr& step : mItems) {
        if (!step || !step->IsFolderEnd()) {
            kept.push_back(step);
            continue;
        }
        // Look back past the folder's up-to-date files to what opened it.
        auto back = kept.end();
        while (back != kept.begin() && *(back - 1) && (*(back - 1))->IsUpToDateFile()) --back;
        if (back == kept.begin()) {
            kept.push_back(step);
            continue;
        }
        const TransferSpecPtr& opening = *(back - 1);
        // A nested folder that was kept shows its end here, not a start, so the folder around it
        // is kept too.
        const bool unmarkedStart = opening && opening->IsFolderStart() && !opening->IsFolderStartWithMark1() &&
                                   !opening->IsFolderStartWithMark2Only();
        if (!unmarkedStart) {
            kept.push_back(step);
            continue;
        }
        kept.erase(back - 1, kept.end());
    }
    mItems.swap(kept);
}
