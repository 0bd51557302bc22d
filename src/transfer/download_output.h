// The output files of a download: creating them in the destination folder,
// writing their forks through the record's 512-byte staging buffers,
// finishing a decoded file, and the safe local name for a name that arrives
// inside a stream. Shared by the download paths and the decoders.
#pragma once

#include "transfer/downloader.h"

#include <array>
#include <string>

namespace download_output {

// The download's main output file, or the file that BinHex decoding makes.
enum class Slot { Main, BinHex };

// A name from a stream (Mac Roman bytes, at most maxBytes of them) as a
// local name: '/' becomes ':', and a name that is empty, "." or "..", or
// holds NUL or control bytes, is refused (empty result).
std::string NameFromStream(const uint8_t* bytes, size_t length, size_t maxBytes);

// Creates the slot's file with the temporary type and creator. A file named
// by the stream (fromStream) never replaces an existing file: it gets a free
// name, and a refused stream name falls back to the download's own name.
// Only a file under the download's own name replaces one, when the download
// asks to.
OSErr CreateFile(Downloader& d, Slot slot, const std::string& streamName, bool fromStream);
OSErr OpenFork(Downloader& d, Slot slot, bool dataFork);
OSErr Write(Downloader& d, Slot slot, const void* bytes, int64_t length);
// Flushes the staging buffer and closes the open fork, if any.
OSErr CloseFork(Downloader& d, Slot slot);
// Closes the data fork and opens the resource fork.
OSErr SwitchToResourceFork(Downloader& d, Slot slot);

// The final Finder information (flags cleaned), extended information when
// given, dates when not 0; then the folder is refreshed and the file handed
// to post-processing without a name, and the decoder is done: decoding ends
// and its phase becomes donePhase. 0, or the error that stopped it.
struct FinalInfo {
    std::array<uint8_t, 16> finderInfo{};
    const uint8_t* extendedFinderInfo = nullptr;
    uint32_t createDate = 0;
    uint32_t modifyDate = 0;
    std::string comment;
};
OSErr FinishDecodedFile(Downloader& d, Slot slot, const FinalInfo& info, FinishedFiles& finished,
                        uint32_t donePhase);

// Clears the on-desk, inited and 0x0200 bits of big-endian Finder flags at
// bytes 8 and 9 of Finder information.
void CleanFinderFlags(uint8_t* finderInfo);

// Refreshes the file's folder for file managers.
void RefreshFolderOf(const Utilities::FileRef& file);

// A file that could run as a program: a desktop entry, a script, an
// AppImage or an executable binary. Such a file is never opened unasked.
bool IsRunnableFile(const Utilities::FileRef& file);

uint32_t ReadBE32(const uint8_t* p);
uint16_t ReadBE16(const uint8_t* p);

}  // namespace download_output
