// The extension map that earlier versions kept in the system's Internet
// Config preferences, imported once per run into type records of level 1.
// Linux has no such preferences, so the installed source is empty; the
// source stays replaceable so that an import can be fed entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// One entry of the map, with the fields the import uses. The strings are
// the length-prefixed strings' bytes (UTF-8, or Mac Roman when not valid
// UTF-8).
struct LegacyMapEntry {
    int16_t totalLength = 0;  // bytes from this entry's start to the next
    uint32_t fileType = 0;    // '????' and 0 both mean none
    uint32_t fileCreator = 0;
    uint32_t flags = 0;       // 1: binary; 2: has a resource fork
    std::string extension;    // with or without a leading dot
    std::string entryName;
};

class LegacyMappingSource {
public:
    virtual ~LegacyMappingSource() = default;
    // The size in bytes of the stored map (0 when there is none); may throw.
    virtual int64_t Size() = 0;
    // The entry that starts at the position; may throw.
    virtual LegacyMapEntry EntryAt(int64_t position) = 0;
};

// The source the next import reads (nullptr puts the empty one back). The
// import runs once per run: install before the first type lookup.
void InstallLegacyMappingSource(std::shared_ptr<LegacyMappingSource> source);
// Forgets the imported table, so that the next request imports again
// (tests only: a run imports once).
void ResetLegacyMappingsForTesting();
