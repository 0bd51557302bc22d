/*
 * Numbers the records that are not hidden and turns their sizes into column texts. Each call walks
 * the shared list afresh, so a row number holds good only until a record is added, removed or
 * hidden.
 */
#include "ui/resume/resume_download_rows.h"

#include "core/localized_string.h"
#include "model/remote_item_spec.h"
#include "system/number_text.h"

#include <boost/format.hpp>

#include <algorithm>

int VisibleResumeRecordCount()
{
    const auto& records = ResumeRecords();
    return int(std::count_if(records.begin(), records.end(),
                             [](const RestartInfoPtr& record) { return record->hidden == 0; }));
}

RestartInfoPtr VisibleResumeRecord(int row)
{
    if (row < 0) return nullptr;
    for (const RestartInfoPtr& record : ResumeRecords()) {
        if (record->hidden != 0) continue;
        // With hidden flags 0, 1, 0 and row 1, the first record lowers row to 0, the second is
        // skipped and the third is returned.
        if (row-- == 0) return record;
    }
    return nullptr;
}

std::string ResumeRecordName(const RestartInfo& record)
{
    // The stored address ends with its NUL.
    const RemoteItemSpecPtr spec = RemoteItemSpec::FromURL(
        record.url.c_str(), Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr, {});
    return spec ? spec->GetName() : std::string();
}

int64_t RemainingBytes(const RestartInfo& record)
{
    // With 120 bytes received of 100 the difference is -20, and 0 is returned.
    return std::max<int64_t>(record.total_size - record.bytes_received, 0);
}

int32_t RemainingPercentage(int64_t remaining, int64_t total)
{
    if (total <= 0) return 0;
    const float percentage = float(remaining) / float(total) * 100.0f;
    // 1 of 3 bytes gives 33; 1 of 1000 gives 0, so 0 per cent can still mean bytes are left.
    return int32_t(percentage);
}

namespace {

std::string UnknownText(const char* comment)
{
    return LocalizedString("Unknown", comment);
}

}  // namespace

std::string ResumeRemainingText(const RestartInfo& record)
{
    if (record.total_size == 0) return UnknownText("Resume Download window list, Remaining column: unknown value text");
    const int64_t remaining = RemainingBytes(record);
    boost::format text(LocalizedString(
        "%1% (%2%%%)",
        "Resume Download window list, Remaining column; %1% = bytes remaining, %2% = percentage remaining"));
    // A translation that uses fewer or more placeholders than the two values fed below then yields
    // text instead of an exception.
    text.exceptions(boost::io::no_error_bits);
    text % shortFriendlyByteCount(uint64_t(remaining)) % RemainingPercentage(remaining, record.total_size);
    return text.str();
}

std::string ResumeTotalText(const RestartInfo& record)
{
    if (record.total_size == 0) return UnknownText("Resume Download window list, Total column: unknown value text");
    return shortFriendlyByteCount(uint64_t(record.total_size));
}
