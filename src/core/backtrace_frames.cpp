#include "core/backtrace_frames.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <regex>

namespace Utilities {

namespace {

constexpr int kMaximumFrames = 128;

std::string_view FileName(const char* path)
{
    if (path == nullptr || *path == '\0') return "???";
    std::string_view text(path);
    std::size_t slash = text.rfind('/');
    return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

std::string Demangled(const char* name)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || demangled == nullptr) return name;
    std::string text(demangled);
    std::free(demangled);
    return text;
}

}  // namespace

void PrepareStackCapture()
{
    // The first stack query loads the unwinder's library.
    void* frames[1];
    ::backtrace(frames, 1);
}

std::vector<std::string> CurrentStackFrameLines()
{
    void* frames[kMaximumFrames];
    int count = ::backtrace(frames, kMaximumFrames);
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        Dl_info info{};
        if (::dladdr(frames[i], &info) == 0) {
            // No second hexadecimal number on the line: the report's reading
            // of the layout would take it for the address.
            lines.push_back(FormatFrameLine(static_cast<std::size_t>(i), "???", address, "???", 0));
            continue;
        }
        std::string_view image = FileName(info.dli_fname);
        if (info.dli_sname != nullptr && info.dli_saddr != nullptr) {
            lines.push_back(FormatFrameLine(static_cast<std::size_t>(i), image, address, Demangled(info.dli_sname),
                                            address - reinterpret_cast<std::uintptr_t>(info.dli_saddr)));
        } else {
            // No exported symbol: the offset into the image file, which
            // addr2line takes as it is.
            lines.push_back(FormatFrameLine(static_cast<std::size_t>(i), image, address, image,
                                            address - reinterpret_cast<std::uintptr_t>(info.dli_fbase)));
        }
    }
    return lines;
}

std::string FormatFrameLine(std::size_t index, std::string_view imageName, std::uintptr_t address,
                            std::string_view symbol, std::uintptr_t offset)
{
    char head[96];
    std::snprintf(head, sizeof head, "%-4zu", index);
    std::string line = head;
    line += imageName;
    if (imageName.size() < 35) line.append(35 - imageName.size(), ' ');
    std::snprintf(head, sizeof head, " 0x%016" PRIxPTR " ", address);
    line += head;
    line += symbol;
    std::snprintf(head, sizeof head, " + %" PRIuPTR, offset);
    line += head;
    return line;
}

std::optional<FrameLineColumns> ParseFrameLine(const std::string& line)
{
    // Group 1: the image column with its trailing blanks but one; group 2:
    // the image name, which may hold blanks; group 3: the address. Leaked:
    // reports are still written while the program exits.
    static const std::regex* pattern =
        new std::regex(R"(\s*\d+\s+(((?:\S+\s+)*(?:\S+))\s*)\s0x([0-9a-fA-F]+)\s+)");
    std::smatch match;
    if (!std::regex_search(line, match, *pattern, std::regex_constants::match_continuous)) return std::nullopt;
    FrameLineColumns columns;
    columns.columnStart = static_cast<std::size_t>(match.position(1));
    columns.columnLength = static_cast<std::size_t>(match.length(1));
    columns.imageName = match.str(2);
    const std::string digits = match.str(3);
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), columns.address, 16);
    if (error != std::errc() || end != digits.data() + digits.size()) columns.address = 0;
    return columns;
}

std::string ReplaceImageColumn(const std::string& line, const FrameLineColumns& columns, const std::string& name,
                               std::size_t width)
{
    std::string column = name.substr(0, width);
    column.resize(width, ' ');
    std::string result = line;
    result.replace(columns.columnStart, columns.columnLength, column);
    return result;
}

}  // namespace Utilities
