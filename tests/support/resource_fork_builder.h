// Builds the bytes of a classic resource fork for tests: header, data
// section, map with one type list and its reference lists.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace test_support {

struct TestResource {
    uint32_t type;
    int16_t id;
    std::string bytes;
};

inline std::vector<uint8_t> BuildResourceFork(const std::vector<TestResource>& resources)
{
    auto put = [](std::vector<uint8_t>& out, uint32_t value, int width) {
        for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
    };
    std::map<uint32_t, std::vector<std::pair<int16_t, uint32_t>>> byType;  // type -> (id, data offset)
    std::vector<uint8_t> data;
    for (const auto& resource : resources) {
        byType[resource.type].push_back({resource.id, static_cast<uint32_t>(data.size())});
        put(data, static_cast<uint32_t>(resource.bytes.size()), 4);
        data.insert(data.end(), resource.bytes.begin(), resource.bytes.end());
    }
    std::vector<uint8_t> typeList;
    put(typeList, static_cast<uint32_t>(byType.size() - 1) & 0xFFFF, 2);
    std::vector<uint8_t> references;
    const uint32_t referencesStart = 2 + 8 * static_cast<uint32_t>(byType.size());
    for (const auto& [type, entries] : byType) {
        put(typeList, type, 4);
        put(typeList, static_cast<uint32_t>(entries.size() - 1), 2);
        put(typeList, referencesStart + static_cast<uint32_t>(references.size()), 2);
        for (const auto& [id, offset] : entries) {
            put(references, static_cast<uint16_t>(id), 2);
            put(references, 0xFFFF, 2);  // no name
            put(references, 0, 1);       // attributes
            put(references, offset, 3);
            put(references, 0, 4);       // handle
        }
    }
    std::vector<uint8_t> map(16, 0);  // copy of the header, unused by readers
    put(map, 0, 4);                   // next map
    put(map, 0, 2);                   // file reference
    put(map, 0, 2);                   // attributes
    put(map, 28, 2);                  // type list offset
    put(map, static_cast<uint32_t>(28 + typeList.size() + references.size()), 2);  // name list offset
    map.insert(map.end(), typeList.begin(), typeList.end());
    map.insert(map.end(), references.begin(), references.end());

    std::vector<uint8_t> fork;
    const uint32_t dataOffset = 256;
    put(fork, dataOffset, 4);
    put(fork, dataOffset + static_cast<uint32_t>(data.size()), 4);
    put(fork, static_cast<uint32_t>(data.size()), 4);
    put(fork, static_cast<uint32_t>(map.size()), 4);
    fork.resize(dataOffset, 0);
    fork.insert(fork.end(), data.begin(), data.end());
    fork.insert(fork.end(), map.begin(), map.end());
    return fork;
}

}  // namespace test_support
