/*
 * Reads a shortcut file's data fork whole and passes the text on together with the file's path,
 * because an "MPT " line looks for its local folder in that same file. Failures come back as
 * status codes, not exceptions.
 */
#include "engine/documents/old_shortcut_files.h"

#include "core/exception_logging.h"
#include "engine/documents/url_command_texts.h"
#include "system/file_ref.h"
#include "system/fork.h"

namespace {

constexpr int32_t kMemFullErr = -108;

}  // namespace

int32_t open_shortcut_file(const std::filesystem::path& file, std::string& text)
{
    const size_t oldSize = text.size();
    try {
        Utilities::Fork fork(Utilities::fsRdPerm, false, Utilities::FileRef(file.string(), true));
        const int64_t size = fork.Size();
        if (size < 0 || uint64_t(size) > kOldShortcutFileLimit) return kMemFullErr;
        text.resize(oldSize + size_t(size));
        fork.Read(text.data() + oldSize, size_t(size));
        fork.Close();
        text += '\r';
        return 0;
    } catch (...) {
        // Cuts off the resized part again, which a failed read may have half filled.
        text.resize(oldSize);
        return OSStatusFromCurrentException();
    }
}

int32_t run_shortcut_file(const std::filesystem::path& file)
{
    std::string text;
    if (const int32_t status = open_shortcut_file(file, text)) return status;
    return do_url_commands(file, text);
}
