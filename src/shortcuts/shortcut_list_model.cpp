/*
 * Fills, holds and saves one shortcut list. Both readers finish all parsing before they replace
 * the saved data and the collection. The mutex covers the sort order alone, not those two fields.
 */
#include "shortcuts/shortcut_list_model.h"

#include "shortcuts/shortcut_from_coded_url.h"
#include "system/file_ref.h"

#include <boost/make_shared.hpp>

#include <cerrno>
#include <filesystem>
#include <fstream>

ShortcutListModel::ShortcutListModel() : mShortcuts(boost::make_shared<ShortcutCollection>("")) {}

ShortcutSortOrder ShortcutListModel::curSortOrder() const
{
    // Without the lock a reader could pair the key of one order with the flag of another.
    const std::lock_guard<std::mutex> hold(mSortOrderLock);
    return mCurSortOrder;
}

void ShortcutListModel::setCurSortOrder(ShortcutSortOrder order)
{
    const std::lock_guard<std::mutex> hold(mSortOrderLock);
    mCurSortOrder = order;
}

void ShortcutListModel::readFromCodedURLs(const CodedURLList& records)
{
    auto collection = boost::make_shared<ShortcutCollection>("");
    // Positions run from 1 to Count() inclusive; a record that Get does not deliver is skipped.
    for (int32_t position = 1; position <= records.Count(); ++position) {
        CodedURL record;
        if (records.Get(position, record)) collection->Append(ShortcutFromCodedURL(record));
    }
    setSavedData({});
    setShortcuts(collection);
}

void ShortcutListModel::readFrom(const std::string& path)
{
    const ShortcutCollectionSavedDataPtr read = ShortcutCollectionSavedData::FromFile(Utilities::FileRef(path, true));
    setSavedData(read);
    setShortcuts(read->GetCollection());
}

std::error_code ShortcutListModel::saveTo(const std::string& path) const
{
    // Made when missing, never emptied: the list replaces it in one step.
    std::error_code missing;
    // Asked before the open below, which creates the file.
    const bool made = !std::filesystem::exists(path, missing);
    {
        // Cleared so that an older error is not reported; EIO stands in when the stream fails
        // without setting errno.
        errno = 0;
        std::ofstream create(path, std::ios::binary | std::ios::app);
        if (!create) return std::error_code(errno ? errno : EIO, std::generic_category());
    }
    try {
        SaveShortcutListFile(mShortcuts.get_shared(), boost::make_shared<ShortcutCollectionPreferences>(),
                             Utilities::FileRef(path, true));
    } catch (...) {
        // An empty file made here is no list: it goes when nothing replaced it.
        std::error_code ignored;
        // A file with content stays, as when the list was written and only storing its passwords
        // failed.
        if (made && std::filesystem::file_size(path, ignored) == 0 && !ignored) std::filesystem::remove(path, ignored);
        throw;
    }
    return {};
}
