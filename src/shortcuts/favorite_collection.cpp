// Collections of favorites, and the registration of the favorite classes.
#include "shortcuts/favorite_collection.h"

FavoriteCollection::FavoriteCollection(platform::KeyedDecoder& coder)
{
    const platform::ArchivedObjectPtr name = coder.decodeObjectForKey("name");
    if (name) {
        mName = platform::ArchivedText(name);
        if (!mName) coder.fail("name", "is not a text");
    }
    const platform::ArchivedObjectPtr contents = coder.decodeObjectForKey("contents");
    if (contents) {
        const auto* items = dynamic_cast<const platform::ArchivedArray*>(contents.get());
        if (items == nullptr) coder.fail("contents", "is not an array");
        for (const platform::ArchivedObjectPtr& item : items->items()) {
            auto favorite = std::dynamic_pointer_cast<const FavoriteItem>(item);
            if (!favorite) coder.fail("contents", "holds something other than favorites and collections");
            mContents.push_back(std::move(favorite));
        }
    }

    platform::ArrayBuilder dictionaries;
    for (const auto& item : mContents) dictionaries.append(item->dictionary());
    platform::DictionaryBuilder dictionary;
    dictionary.set("contents", dictionaries.build());
    if (mName) dictionary.set("name", platform::MakeString(*mName));
    mDictionary = dictionary.build();
}

namespace {

template <class Class>
platform::ArchivedObjectPtr Decode(platform::KeyedDecoder& coder)
{
    return std::make_shared<const Class>(coder);
}

}  // namespace

void AddFavoriteClasses(platform::KeyedArchiveClasses& classes)
{
    classes.add("Favorite", Decode<Favorite>);
    classes.add("FavoriteCollection", Decode<FavoriteCollection>);
    classes.add("DotMacCollection", Decode<DotMacCollection>);
    classes.add("BonjourCollection", Decode<BonjourCollection>);
    classes.add("HistoryCollection", Decode<HistoryCollection>);
}
