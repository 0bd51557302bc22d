// The rows of the Resume Download window, read from the program-wide list
// of resume records every time: row i is the i-th record, from the front,
// among those that are not hidden. Nothing is copied, so a row always shows
// its record as it is now.
#pragma once

#include "transfer/resume_records.h"

#include <cstdint>
#include <string>

int VisibleResumeRecordCount();
// None past the last row (or for a negative row).
RestartInfoPtr VisibleResumeRecord(int row);

// The file's name: the last component of the record's address; empty when
// the address does not parse.
std::string ResumeRecordName(const RestartInfo& record);

// The bytes still to come, never below 0: a server may send more than the
// size it announced.
int64_t RemainingBytes(const RestartInfo& record);
// The part still to come of a known total, in whole per cent: computed in
// single precision and truncated toward zero.
int32_t RemainingPercentage(int64_t remaining, int64_t total);

// The texts of the Remaining and Total columns ("Unknown" for a total of 0).
std::string ResumeRemainingText(const RestartInfo& record);
std::string ResumeTotalText(const RestartInfo& record);
