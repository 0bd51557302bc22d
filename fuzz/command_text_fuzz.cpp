// Mirror documents and URL command texts from outside (documents the user
// opens): neither reader may crash or read outside the input, a kept address
// parses again or, when too long for the document, refuses it, and a command
// text ends with 0 or a failure status. No window exists, so every command
// the text would start is refused. The first byte picks the reader.
#include "fuzz/fuzz_support.h"

#include "core/throw_with_backtrace.h"
#include "engine/documents/mirror_document.h"
#include "engine/documents/url_command_texts.h"
#include "model/remote_item_spec.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void CheckLocation(const MirrorDocumentLocation& location, const char* side, int32_t status)
{
    if (location.url.empty()) return;
    // A longer address is kept whole, and the document is refused.
    if (location.url.size() > kMirrorDocumentURLLimit) {
        if (status != -50) fuzz_support::Fail(side, "a document with a too long address is not refused");
        return;
    }
    const RemoteItemSpecPtr again = RemoteItemSpec::FromURL(
        location.url, Utilities::TextEncodingList(Utilities::encodingUTF8, Utilities::encodingMacRoman), nullptr, {});
    // A cut address may no longer parse; a whole one must.
    if (!again && location.url.size() < 500) fuzz_support::Fail(side, "kept address does not parse: " + location.url);
}

void ReadMirrorDocument(const std::string& text)
{
    const MirrorDocument document = ParseMirrorDocument(text);
    const int32_t status = CheckMirrorDocument(document);
    if (status != 0 && status != -50) fuzz_support::Fail("check", std::to_string(status));
    CheckLocation(document.first, "URL", status);
    CheckLocation(document.second, "URL2", status);
    if (document.folder && !document.second.url.empty() && text.find("URL2 ") == std::string::npos) {
        fuzz_support::Fail("document", "a second location without a URL2 line");
    }
}

void RunCommandText(const std::string& text)
{
    const int32_t status = do_url_commands({}, text);
    if (status > 0) fuzz_support::Fail("command text", std::to_string(status));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::UsePrivateHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    ScopedExceptionLoggingSuppression quiet;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        ReadMirrorDocument(text);
    } else {
        RunCommandText(text);
    }
    return 0;
}
