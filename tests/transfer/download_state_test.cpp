/*
 * Saves a download midway, restores it into a second Downloader and checks that the finished file
 * matches the source. The state travels as a string handle: save_state fills it and restore_state
 * reads it in place of begin_download. ExpectResumesAtEveryOffset does this for each possible
 * break in a stream, while SavedMacBinaryState produces one known handle, which other tests damage
 * or abandon. A refused handle must leave the receiving record as it was.
 */
#include "download_fixture.h"
#include "mac_formats.h"

#include <cstddef>
#include <cstring>

namespace {

using namespace transfer_test;

class DownloadStateTest : public DownloadTest {
protected:
    // Interrupts the download after each byte offset: the state is saved,
    // more bytes arrive (and are written) before the window goes away, and
    // a new record restores the state and receives the rest.
    void ExpectResumesAtEveryOffset(const std::string& stream, bool binary, const MacFile& source)
    {
        int saved = 0;
        // Stops one short of the full size, so both the part before the break and the rest hold at
        // least one byte.
        for (size_t k = 1; k < stream.size(); ++k) {
            SCOPED_TRACE("interrupted after " + std::to_string(k) + " bytes");
            const auto folder = test_support::MakeScratchFolder("at" + std::to_string(k));
            mFolder.emplace(folder.string(), false);
            std::string handle;
            {
                Downloader first;
                Begin(first, "download.txt", binary);
                FinishedFiles finished;
                // The chunk size equals k, so the first part arrives in one call, without the last
                // flag. A positive result is normal in midstream, as the 1 in SavedMacBinaryState
                // shows.
                ASSERT_GE(Feed(first, stream.substr(0, k), k, finished, false), 0);
                SavedDownload info;
                const OSErr result = first.save_state(info, handle);
                // Such offsets are passed over, and the count of saved ones is checked after the
                // loop.
                if (result == kErrNotResumable) continue;  // nothing examined or no file made yet
                ASSERT_EQ(result, 0);
                ++saved;
                const std::string after = stream.substr(k, 700);
                // Sent only if the stream still would not be complete. With 900 bytes, a break at
                // 100 sends 700 more and stops at 800, but a break at 200 would reach the end and
                // sends nothing.
                if (!after.empty() && k + after.size() < stream.size())
                    first.download(after.data(), int64_t(after.size()), 0, false, finished);
                first.finish_download(false, false, finished);  // stopped, partial file kept
            }
            Downloader second;
            ASSERT_EQ(second.restore_state(handle), 0);
            FinishedFiles finished;
            // Starts again at k, not after the extra bytes: the resumed download has to go back to
            // the saved position and write over what the first one added.
            const std::string rest = stream.substr(k);
            ASSERT_EQ(second.download(rest.data(), int64_t(rest.size()), 0, true, finished), 0);
            second.finish_download(false, true, finished);
            const auto decoded = std::find_if(finished.begin(), finished.end(),
                                              [&](const auto& f) { return f.GetName() == source.name; });
            ASSERT_NE(decoded, finished.end());
            const LocalFile file = ReadLocalFile(*decoded);
            ASSERT_EQ(file.data, source.data);
            ASSERT_EQ(file.rsrc, source.rsrc);
            ASSERT_EQ(file.type, source.type);
            ASSERT_EQ(file.creator, source.creator);
        }
        // Without this the test would pass even if save_state refused at every offset.
        EXPECT_GT(saved, int(stream.size()) / 2);
    }

    // A saved state of a MacBinary download stopped in its data fork.
    std::string SavedMacBinaryState(Downloader& d)
    {
        const std::string stream = MacBinary(SampleMacFile(2000, 500));
        Begin(d, "download.bin", true);
        FinishedFiles finished;
        // 1000 bytes are the 128-byte header and 872 of the 2000 data bytes. The download stays
        // open afterwards, so the caller has to end it.
        EXPECT_EQ(Feed(d, stream.substr(0, 1000), 1000, finished, false), 1);
        SavedDownload info;
        std::string handle;
        EXPECT_EQ(d.save_state(info, handle), 0);
        EXPECT_EQ(info.format, 10);
        EXPECT_EQ(info.bytesReceived, 1000);
        return handle;
    }
};

TEST_F(DownloadStateTest, MacBinaryResumesAtEveryByteOffset)
{
    const MacFile source = SampleMacFile(200, 150);
    ExpectResumesAtEveryOffset(MacBinary(source), true, source);
}

TEST_F(DownloadStateTest, BinHexResumesAtEveryByteOffset)
{
    const MacFile source = SampleMacFile(200, 150);
    const std::string stream = ThroughMacutilsBinHex(source, test_support::MakeScratchFolder("macutils"));
    ExpectResumesAtEveryOffset(stream, false, source);
}

TEST_F(DownloadStateTest, NothingToSaveBeforeTheFirstBytes)
{
    Downloader d;
    Begin(d, "download.bin", true);
    SavedDownload info;
    std::string handle;
    EXPECT_EQ(d.save_state(info, handle), kErrNotResumable);
}

TEST_F(DownloadStateTest, DamagedSavedStatesAreRefusedAndChangeNothing)
{
    Downloader original;
    const std::string good = SavedMacBinaryState(original);
    constexpr size_t kBlock = 8;  // the stored block follows the tag and its size
    // Works on a copy of the good handle, so each case carries a single kind of damage.
    const auto patched = [&](size_t offset, std::initializer_list<uint8_t> bytes) {
        std::string h = good;
        size_t at = offset;
        for (uint8_t b : bytes) h[at++] = char(b);
        return h;
    };
    struct Case {
        const char* what;
        std::string handle;
    } cases[] = {
        {"tag", patched(0, {'b', 'S', 'S', 'X'})},
        {"block size", patched(4, {0x8F, 0x08, 0, 0})},
        {"six-bit state", patched(kBlock + offsetof(DownloaderBlock, sixbit_state), {3, 0, 0, 0})},
        {"phase", patched(kBlock + offsetof(DownloaderBlock, phase), {99, 0, 0, 0})},
        {"format", patched(kBlock + offsetof(DownloaderBlock, format), {9, 0})},
        {"staged count", patched(kBlock + offsetof(DownloaderBlock, out_staged), {0x58, 0x02})},
        {"kept descriptors", patched(kBlock + offsetof(DownloaderBlock, as_count), {9, 0})},
        {"flag", patched(kBlock + offsetof(DownloaderBlock, decoding), {2})},
        {"unterminated name", [&] {
             std::string h = good;
             // Overwrites the first 256 bytes of the block, which leaves no terminating zero
             // there.
             std::memset(h.data() + kBlock, 'n', 256);
             return h;
         }()},
        {"cut short", good.substr(0, good.size() - 3)},
        {"trailing byte", good + "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new record for each case, so the -50 below means that the refused restore gave it no
        // file.
        Downloader d;
        EXPECT_EQ(d.restore_state(c.handle), kErrNotSavedState);
        std::optional<Utilities::FileRef> file;
        EXPECT_EQ(d.get_download_fsref(file), -50) << "the record is unchanged";
    }
    Downloader d;
    // The undamaged handle is accepted, which ties the refusals above to the damage. The original
    // is aborted last because that deletes its partial file.
    EXPECT_EQ(d.restore_state(good), 0);
    original.abort_download();
}

TEST_F(DownloadStateTest, AbandoningDeletesThePartialFile)
{
    Downloader d;
    SavedMacBinaryState(d);
    std::optional<Utilities::FileRef> file;
    // The path has to be fetched while the download is still active, since it is needed after the
    // abort.
    ASSERT_EQ(d.get_download_fsref(file), 0);
    const std::string path = file->GetPath();
    d.abort_download();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(mGlue->requests.empty()) << "an abandoned file is not handed on";
}

}  // namespace
