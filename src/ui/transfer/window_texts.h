// The texts below a transfer window's file list: the item-count line and
// the "As of" line of the listing's date, and the names of the upload
// formats for the toolbar.
#pragma once

#include <cstdint>
#include <string>

// total: entries of the listing; shown: rows the filter leaves; selected:
// selected rows. Counts are grouped as the user's locale groups them.
std::string ItemCountText(int64_t total, int64_t shown, int64_t selected);
// "As of <date>" for a date in seconds since 1904.
std::string AsOfText(int64_t date);
// The name of an upload format command ('fAUT' "Automatic" ...); throws
// std::logic_error for a command that names no format.
std::string UploadFormatName(uint32_t command);
