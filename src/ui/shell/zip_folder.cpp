/*
 * Builds the archive with libzip in three stages: list the folder, queue the entries, then write
 * everything in zip_close. For a folder "Logs" holding a.txt the entries are "Logs/" and
 * "Logs/a.txt".
 */
#include "ui/shell/zip_folder.h"

#include <zip.h>

#include <system_error>
#include <vector>

bool ZipFolder(const std::filesystem::path& folder, const std::filesystem::path& archive, std::string& error)
{
    int code = 0;
    // ZIP_EXCL makes an existing archive an error. That early return removes nothing, because the
    // file there is not this call's.
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    if (zip == nullptr) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, code);
        error = zip_error_strerror(&reason);
        zip_error_fini(&reason);
        return false;
    }
    const std::string top = folder.filename().string();
    std::vector<std::filesystem::path> files;
    std::error_code listError;
    // The error_code forms end the loop on a read error instead of throwing, so listError must be
    // checked afterwards to tell a failure from the end.
    for (std::filesystem::directory_iterator it(folder, listError), end; !listError && it != end;
         it.increment(listError)) {
        if (it->is_regular_file()) files.push_back(it->path());
    }
    bool ok = !listError;
    if (listError) error = listError.message();
    if (ok && zip_dir_add(zip, top.c_str(), ZIP_FL_ENC_UTF_8) < 0) {
        error = zip_strerror(zip);
        ok = false;
    }
    for (const std::filesystem::path& file : files) {
        if (!ok) break;
        zip_source_t* source = zip_source_file(zip, file.c_str(), 0, -1);
        const std::string name = top + "/" + file.filename().string();
        // A successful add takes over the source; after a failed one it is still ours to free.
        if (source == nullptr || zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            error = zip_strerror(zip);
            if (source != nullptr) zip_source_free(source);
            ok = false;
        }
    }
    if (!ok) {
        zip_discard(zip);
        std::error_code ignored;
        std::filesystem::remove(archive, ignored);
        return false;
    }
    // Queued files are read only now, so they must still exist. A failed close leaves the handle
    // open, which is why its message can be read and it must be discarded.
    if (zip_close(zip) < 0) {
        error = zip_strerror(zip);
        zip_discard(zip);
        std::error_code ignored;
        std::filesystem::remove(archive, ignored);
        return false;
    }
    return true;
}
