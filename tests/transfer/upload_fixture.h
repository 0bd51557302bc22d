// Local files with forks and Finder information in a scratch folder, the
// whole encoded stream of a file in a format, and a file-type registry that
// tests fill with the types and settings they need.
#pragma once

#include "mac_formats.h"

#include "core/finder_info.h"
#include "support/test_home.h"
#include "system/fork.h"
#include "transfer/upload_services.h"
#include "transfer/uploader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace transfer_test {

// Packs the first four characters with the first in the highest byte and fills a shorter code with
// spaces: "TEXT" gives 0x54455854 and "STR" the same value as "STR ".
inline uint32_t Code4(const std::string& code)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | uint8_t(i < code.size() ? code[i] : ' ');
    return value;
}

inline Utilities::FileRef MakeLocalFile(const std::filesystem::path& folder, const MacFile& file)
{
    // The data is written first so that the file exists when the fork and the Finder information
    // are attached to it.
    test_support::WriteFile(folder / file.name, file.data);
    Utilities::FileRef ref((folder / file.name).string(), false);
    if (!file.rsrc.empty()) Utilities::WriteResourceFork(ref, file.rsrc);
    // A creator given without a type is ignored. SetCreatorAndType takes the creator first, the
    // reverse of the order in MacFile.
    if (!file.type.empty()) ref.SetCreatorAndType(Code4(file.creator), Code4(file.type));
    return ref;
}

// Every step of the file's upload in the format with a buffer of the
// capacity; the steps' outputs, and the last step's result.
struct EncodedSteps {
    std::vector<std::string> steps;
    OSErr result = 0;
    std::string Joined() const
    {
        std::string all;
        for (const auto& s : steps) all += s;
        return all;
    }
};

// Drives an upload as a sender would: a positive result means more steps follow, 0 marks the last
// step, whose output still counts, and a negative result is an error whose output is dropped. A
// refusal by begin_upload returns with no steps.
inline EncodedSteps EncodeSteps(const Utilities::FileRef& file, int16_t format, int64_t capacity,
                                int16_t textEol = 0)
{
    Uploader u;
    bool binary = false;
    bool macbinary = false;
    EncodedSteps out;
    out.result = begin_upload(u, file, binary, macbinary, format, false, textEol, 0);
    if (out.result != 0) return out;
    // The extra byte past the capacity is a sentinel: it must still be 0xEE after each step.
    std::vector<uint8_t> buffer(size_t(capacity) + 1, 0xEE);
    // Ends a stream that never finishes. The result is then still positive, so Encode reports it.
    for (int guard = 0; guard < 1000000; ++guard) {
        // length carries the capacity in and the number of bytes produced out, so it has to be
        // reset for each step.
        int64_t length = capacity;
        out.result = upload(u, buffer.data(), length);
        EXPECT_LE(length, capacity);
        EXPECT_EQ(buffer[size_t(capacity)], 0xEE) << "a step wrote past its capacity";
        if (out.result < 0) break;
        out.steps.emplace_back(reinterpret_cast<const char*>(buffer.data()), size_t(length));
        if (out.result == 0) break;
    }
    close_upload_file(u);
    EXPECT_EQ(u.fork_ref, 0);
    return out;
}

inline std::string Encode(const Utilities::FileRef& file, int16_t format, int64_t capacity = 4096,
                          int16_t textEol = 0)
{
    const EncodedSteps steps = EncodeSteps(file, format, capacity, textEol);
    // EXPECT is used because ASSERT cannot return from a function with a value; after a failure
    // the caller gets the partial stream.
    EXPECT_EQ(steps.result, 0);
    return steps.Joined();
}

// Types by name extension, with outgoing types and extension settings.
class FakeUploadFileTypes final : public UploadFileTypes {
public:
    std::map<std::string, std::string> typeOfExtension;  // "txt" -> "public.plain-text"
    std::map<std::string, std::string> outgoing;         // type -> outgoing type
    std::set<std::string> appendExtension;
    std::map<std::string, std::string> extensions;

    std::string TypeForLocalFile(const Utilities::FileRef& file) override
    {
        const std::string name = file.GetName();
        const auto dot = name.rfind('.');
        // A dot at index 0 does not start an extension, so ".txt" is public.data. With several
        // dots the last one counts: "a.tar.gz" looks up "gz".
        if (dot != std::string::npos && dot != 0) {
            const auto found = typeOfExtension.find(name.substr(dot + 1));
            if (found != typeOfExtension.end()) return found->second;
        }
        return "public.data";
    }
    std::string GetOutgoingType(const std::string& type) override
    {
        const auto found = outgoing.find(type);
        // A type without an entry is resource preserving, which leaves the choice of format to the
        // file's resource fork.
        return found == outgoing.end() ? kResourcePreservingType : found->second;
    }
    bool ConformsTo(const std::string& type, const std::string& base) override
    {
        if (type == base) return true;
        // Just these two types have a base here, and the relation is not followed any further up.
        if (type == "public.plain-text" || type == "public.html") return base == "public.text";
        return false;
    }
    bool GetAppendOutgoingExtension(const std::string& type) override { return appendExtension.count(type) != 0; }
    std::string GetExtension(const std::string& type) override
    {
        const auto found = extensions.find(type);
        return found == extensions.end() ? std::string() : found->second;
    }
};

}  // namespace transfer_test
