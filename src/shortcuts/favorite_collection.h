// A folder of the other client's favorites, and the kinds it names apart:
// its .Mac, Bonjour and history lists, which hold nothing of their own.
#pragma once

#include "shortcuts/favorite.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class FavoriteCollection : public FavoriteItem {
public:
    // Reads "name" and "contents"; missing contents are an empty list, and
    // anything but favorites and collections in them throws KeyedArchiveError.
    explicit FavoriteCollection(platform::KeyedDecoder& coder);

    const std::optional<std::string>& name() const { return mName; }
    const std::vector<std::shared_ptr<const FavoriteItem>>& contents() const { return mContents; }

    // "contents", the dictionary of each item in order, and "name" when the
    // collection has one.
    platform::DictionaryRef dictionary() const override { return mDictionary; }

private:
    std::optional<std::string> mName;
    std::vector<std::shared_ptr<const FavoriteItem>> mContents;
    // Made once, when decoded: a collection that several others hold would
    // otherwise be made again for each place, multiplying at every level.
    platform::DictionaryRef mDictionary;
};

class DotMacCollection final : public FavoriteCollection {
public:
    using FavoriteCollection::FavoriteCollection;
};

class BonjourCollection final : public FavoriteCollection {
public:
    using FavoriteCollection::FavoriteCollection;
};

class HistoryCollection final : public FavoriteCollection {
public:
    using FavoriteCollection::FavoriteCollection;
};

// Registers the five classes under their archived names.
void AddFavoriteClasses(platform::KeyedArchiveClasses& classes);
