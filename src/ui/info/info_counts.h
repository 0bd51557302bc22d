// The counts and texts of the Get Info window's General section: how many
// files, folders, aliases and other items a selection (or a calculated
// tree) holds, the text that describes those counts, and the count format
// that lets a translator word particular numbers (such as 1) apart.
#pragma once

#include "model/item_access_spec.h"

#include <boost/format.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct InfoItemCount {
    uint64_t files = 0;
    uint64_t folders = 0;
    uint64_t aliases = 0;
    uint64_t total = 0;  // every item; total minus the others are other items
    bool operator==(const InfoItemCount&) const = default;
};

// A format of a translated text: a translation with fewer or more
// placeholders than the program feeds still gives a text, never a throw.
boost::format LenientFormat(const std::string& text);

// "%1%" of the key is the count. The text made by putting the count in is
// looked up first (so "1 files" may have an entry of its own); without an
// entry, the key's localisation is formatted with the count.
std::string LocalizedCountFormat(const std::string& key, uint64_t count);

// "5 files and 2 folders", "1 files, 2 folders, and 3 other items"...; a
// failed assertion when every count is 0.
std::string FilesFoldersEtc(uint64_t files, uint64_t folders, uint64_t aliases, uint64_t total);

// The counts of the items by their facts, and their summed size: unknown
// once any item's size is unknown.
void CountSelection(const std::vector<ItemAccessSpecPtr>& items, InfoItemCount& count, std::optional<uint64_t>& size);
