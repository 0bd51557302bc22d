// Downloaded bytes from any server: the decoders must never crash, hang or
// write outside their folder, whatever the stream and however it is cut
// into chunks; and a saved state or a resume record read back from the
// preferences must be refused or restored, never trusted blindly. The first
// byte picks text or binary, the chunk size and whether the input is also
// read as a saved state and as a resume record.
#include "fuzz/fuzz_support.h"

#include "system/file_ref.h"
#include "transfer/downloader.h"
#include "transfer/resume_records.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        fuzz_support::UsePrivateHome();
        std::filesystem::path path = std::filesystem::path(getenv("HOME")) / "downloads";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

void Feed(Downloader& d, const uint8_t* data, size_t size, size_t chunk)
{
    FinishedFiles finished;
    size_t at = 0;
    do {
        const size_t n = std::min(chunk, size - at);
        const bool last = at + n == size;
        if (d.download(data + at, int64_t(n), 0, last, finished) < 0) break;
        at += n;
    } while (at < size);
    d.finish_download(false, true, finished);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t selector = data[0];
    const std::optional<Utilities::FileRef> folder(Utilities::FileRef(Folder().string(), false));
    const bool binary = selector & 1;
    const size_t chunk = size_t(1) << ((selector >> 1) & 7);  // 1 to 128 bytes
    {
        Downloader d;
        d.begin_download("download", nullptr, binary, selector & 0x10, selector & 0x20, folder, 0, false, true);
        Feed(d, data + 1, size - 1, chunk);
    }
    if (selector & 0x40) {
        const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
        Downloader d;
        if (d.restore_state(bytes) == 0) Feed(d, data + 1, std::min<size_t>(size - 1, 512), chunk);
        RestartInfo record;
        ReadRestartInfo(bytes, record);
    }
    // Only the download folder may hold what the decoders made.
    for (const auto& entry : std::filesystem::directory_iterator(Folder().parent_path()))
        if (entry.path() != Folder() && entry.path().filename() != "config" && entry.path().filename() != "data" &&
            entry.path().filename() != "state" && entry.path().filename() != "cache" &&
            entry.path().filename() != "runtime")
            fuzz_support::Fail("a file outside the download folder", entry.path().string());
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(Folder());
    return 0;
}
