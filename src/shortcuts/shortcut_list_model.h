// One shortcut list as the shortcut list document and window hold it: the
// collection shown, the saved data it was read from (none for a new list or
// one made from packed records), and the sort order the window last used.
// The model sorts nothing itself; the window passes its order to the
// collection.
//
// Use: construct (an empty list), then readFrom a file or readFromCodedURLs;
// saveTo writes the collection to a new list file.
#pragma once

#include "model/coded_url.h"
#include "shortcuts/shortcut_collection.h"
#include "shortcuts/shortcut_collection_preferences.h"
#include "shortcuts/shortcut_collection_saved_data.h"

#include <mutex>
#include <string>
#include <system_error>

class ShortcutListModel {
public:
    // An empty collection with an empty name, no saved data, the stored order.
    ShortcutListModel();

    // Empty for a list that does not come from a file.
    ShortcutCollectionSavedDataPtr savedData() const { return mSavedData; }
    void setSavedData(ShortcutCollectionSavedDataPtr savedData) { mSavedData = std::move(savedData); }
    Utilities::required_ptr<ShortcutCollection> shortcuts() const { return mShortcuts; }
    void setShortcuts(Utilities::required_ptr<ShortcutCollection> shortcuts) { mShortcuts = std::move(shortcuts); }

    // Read and written as one pair.
    ShortcutSortOrder curSortOrder() const;
    void setCurSortOrder(ShortcutSortOrder order);

    // The shortcuts of the records, in order; no saved data. An address that
    // does not parse raises, and the model is then unchanged.
    void readFromCodedURLs(const CodedURLList& records);
    // The list of the shortcut file of any known form (aliases resolved): the
    // saved data and its very collection. Failures raise, the model unchanged.
    void readFrom(const std::string& path);
    // Writes the collection as a new list file (Default off) that replaces
    // the file in one step, so a failure leaves an existing file whole and
    // makes no new one. The error of creating the file is returned; later
    // failures raise. The saved data and the sort order are left as they are.
    std::error_code saveTo(const std::string& path) const;

private:
    ShortcutCollectionSavedDataPtr mSavedData;
    Utilities::required_ptr<ShortcutCollection> mShortcuts;
    mutable std::mutex mSortOrderLock;
    ShortcutSortOrder mCurSortOrder{ShortcutCollectionPreferences::sortKey_None, false};
};
