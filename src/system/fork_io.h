// The forks of local files by reference number, for the download decoders,
// the upload encoders and the transfer engine: open a fork, read and write it
// at its mark, size and position it, close it. Every call returns the file
// system's status (0 = success) and never throws, except sameFileContents.
//
// On top of them: the size of a transfer buffer, a writer that gives the
// file system only whole 512-byte blocks until told to flush, a reader that
// asks for whole blocks, and the comparison of two files' data.
//
// The data fork is the file itself; the resource fork is the one that
// system/fork.h keeps, read when it is opened and stored when it is closed.
// Main thread only.
#pragma once

#include "system/file_ref.h"

#include <cstddef>
#include <cstdint>

using OSErr = int16_t;
// A fork while it is open; 0 is never a reference number.
using FSIORefNum = int16_t;

// Position modes of setForkSize and setForkPosition.
inline constexpr uint16_t fsAtMark = 0;
inline constexpr uint16_t fsFromStart = 1;
inline constexpr uint16_t fsFromLEOF = 2;
inline constexpr uint16_t fsFromMark = 3;

inline constexpr size_t kForkBlockSize = 512;

// ---- The file system's fork calls ----

// Opens the data fork or the resource fork of a file (not of a folder, and
// not through a symbolic link) with a permission of system/fork.h.
OSErr openFork(const Utilities::FileRef& item, bool resourceFork, int8_t permission, FSIORefNum& refNum);
// Closes the fork; a changed resource fork is stored now, and a failure to
// store it is the result.
OSErr closeFork(FSIORefNum refNum);
// count: the bytes asked for on the way in, the bytes moved on the way out.
// Reading fewer bytes than asked because the fork ends is eofErr (-39).
OSErr readFork(FSIORefNum refNum, uint64_t& count, void* buffer);
OSErr writeFork(FSIORefNum refNum, uint64_t& count, const void* buffer);
// The fork's length becomes the position that the mode and offset name; a
// mark beyond it moves to the new end.
OSErr setForkSize(FSIORefNum refNum, uint16_t positionMode, int64_t offset);
// A position beyond the end puts the mark at the end and is eofErr.
OSErr setForkPosition(FSIORefNum refNum, uint16_t positionMode, int64_t offset);
OSErr getForkSize(FSIORefNum refNum, int64_t& size);
// The logical sizes of both forks of an item; the outs are untouched on failure.
OSErr getForkSizes(const Utilities::FileRef& item, uint64_t& dataForkSize, uint64_t& resourceForkSize);
// The same from the item's catalog information just read and its path: only
// the resource fork is looked up.
OSErr getForkSizes(const Utilities::CatalogInfo& info, const std::string& path, uint64_t& dataForkSize,
                   uint64_t& resourceForkSize);
// True when the mark is at the end, and also when either is not known.
bool isForkAtEnd(FSIORefNum refNum);

// ---- Transfer buffers and block input and output ----

// A multiple of 512 between 4096 and 4 MiB: the request rounded up, cut to
// the limit rounded down when a limit (not 0) is smaller.
int64_t ioBufferSize(uint32_t requestedSize, int64_t limit);

// Writes the caller's bytes so that, until flush is asked, the fork only
// receives whole 512-byte blocks; the rest waits in the caller's staging
// buffer of 512 bytes, with fillCount bytes in it (0 before the first call).
// count: the bytes offered on the way in, the bytes taken (written or
// staged) on the way out. Ask for flush with the last piece of a file. A
// failed write reports what was taken so far; staged bytes that did not
// reach the fork stay staged, so the caller can offer the rest again.
OSErr writeForkBuffered(FSIORefNum refNum, uint16_t& fillCount, char* stagingBuffer, uint64_t& count,
                        const void* data, bool flush);

// Reads at the mark; a request of more than 512 bytes is cut to whole
// blocks unless exact is asked. count as for readFork.
OSErr readForkBlocks(FSIORefNum refNum, uint64_t& count, void* buffer, bool exact);

// Whether two files' data forks hold the same bytes, read 128 KiB at a time.
// Raises OSError when a fork cannot be opened, sized or read.
bool sameFileContents(Utilities::FileRef first, Utilities::FileRef second);
