// Reading, writing and opening mirror documents.
#include "engine/documents/mirror_document.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/text_encoding_settings.h"
#include "core/transcript_text.h"
#include "engine/documents/hfs_paths.h"
#include "engine/documents/mirror_start.h"
#include "engine/services/mirror_window_services.h"
#include "engine/documents/url_command_texts.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "platform/atomic_file.h"
#include "system/applications_processes.h"
#include "system/file_ref.h"
#include "system/file_status.h"
#include "system/fork.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <cctype>
#include <vector>

namespace {

constexpr int32_t kParamErr = -50;

// The folder a PATH line names, when it exists.
std::optional<std::filesystem::path> FolderOfHFSPath(std::string_view hfsPath)
{
    // Three cases end as no folder: text that is no valid path, a path to a file, and a FileRef
    // that raises.
    const std::optional<std::string> path = PosixPathFromHFSPath(hfsPath);
    if (!path) return std::nullopt;
    try {
        const Utilities::FileRef folder(*path, true);
        if (folder.IsFile()) return std::nullopt;
        return std::filesystem::path(folder.GetPath());
    } catch (const std::exception&) {
        return std::nullopt;  // no such folder: the user picks another
    }
}

// Takes a URL line's address into the side: false when it does not parse.
bool TakeLocation(std::string_view text, MirrorDocumentLocation& location)
{
    const std::string address(text);
    RemoteItemSpecPtr spec = RemoteItemSpec::FromURL(
        address, Utilities::TextEncodingList(Utilities::encodingUTF8, Utilities::CurrentPreferredEncoding()),
        nullptr, {});
    // On failure the location keeps its empty url, so a later line with the same key can still
    // fill it.
    if (!spec) return false;
    // A longer address is kept whole and refuses the document: a cut one
    // would name another folder.
    location.url = spec->GetURLString(Utilities::encodingUTF8, true, false);
    LegacyConnectionType type = LegacyConnectionType::plain;
    uint8_t encrypt = 0;
    // The address itself sets the pair first. AUTHMETHOD and ENCRYPT lines change it only when
    // they come after their URL line, because this step overwrites whatever an earlier one stored.
    SecurityOptionsToLegacy(spec->GetSecurityOptions(), type, encrypt);
    location.authentication = uint8_t(type);
    location.encrypt = encrypt != 0;
    return true;
}

// The number that starts at the first decimal digit, in its low 8 bits.
uint8_t AuthenticationCode(std::string_view text)
{
    // Text before the number is skipped; text without a digit gives 0.
    size_t i = 0;
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    uint32_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + uint32_t(text[i] - '0');
        // Dropping the high bits at each step leaves the low 8 bits of the result unchanged:
        // "65537" wraps to 1 here, and "300" ends as 300 & 0xFF = 44.
        value &= 0xFFFF;  // only the low 8 bits are kept; this keeps long runs from overflowing
    }
    return uint8_t(value & 0xFF);
}

// A case-sensitive prefix test: a line shorter than the key fails, and text after the key is
// allowed, so "UPLOAD" also matches with trailing blanks.
bool Starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// Applies one line to the document. For the sides and the direction the first usable line wins,
// the flags can only be switched on, and a line that matches no key changes nothing.
void TakeLine(std::string_view line, MirrorDocument& document)
{
    if (Starts(line, "PATH ")) {
        // The local folder and the second address exclude each other: whichever is taken first
        // blocks the other, so a document never holds both.
        if (document.folder || !document.second.url.empty()) return;
        document.folder = FolderOfHFSPath(line.substr(5));
        // Stays set even if a later PATH line finds its folder; open_mirror_document then shows
        // the window instead of starting at once.
        if (!document.folder) document.folder_not_found = true;
    } else if (Starts(line, "URL ")) {
        if (document.first.url.empty()) TakeLocation(line.substr(4), document.first);
    } else if (Starts(line, "URL2 ")) {
        if (document.second.url.empty() && !document.folder) TakeLocation(line.substr(5), document.second);
    } else if (Starts(line, "UPLOAD")) {
        // Testing for a value rather than for true keeps the first direction: after "DOWNLOAD" the
        // optional holds false, and a later "UPLOAD" is ignored.
        if (!document.left_to_right) document.left_to_right = true;
    } else if (Starts(line, "DOWNLOAD")) {
        if (!document.left_to_right) document.left_to_right = false;
    } else if (Starts(line, "DELETESTRAYS")) {
        document.delete_strays = true;
    } else if (Starts(line, "NOPROMPT")) {
        document.start_at_once = true;
    } else if (Starts(line, "AUTHMETHOD2 ")) {
        document.second.authentication = AuthenticationCode(line.substr(12));
    } else if (Starts(line, "ENCRYPT2")) {
        // Must be tested before "ENCRYPT", which is a prefix of it; the other way round, the
        // second side's line would set the first side's flag.
        document.second.encrypt = true;
    } else if (Starts(line, "AUTHMETHOD ")) {
        document.first.authentication = AuthenticationCode(line.substr(11));
    } else if (Starts(line, "ENCRYPT")) {
        document.first.encrypt = true;
    }
}

Utilities::required_ptr<SecurityOptions> OptionsOfPair(const MirrorDocumentLocation& location)
{
    // The inverse of the SecurityOptionsToLegacy step in TakeLocation, applied to the pair as the
    // later lines left it.
    return SecurityOptionsFromLegacy(LegacyConnectionType(location.authentication), location.encrypt ? 1 : 0);
}

// The location as the mirror window takes it: the kept text with the pair's
// options as the initial ones, which the address's own upgrade.
ItemAccessSpecConstPtr WindowLocation(const MirrorDocumentLocation& location)
{
    auto spec = boost::make_shared<RemoteItemSpec>();
    // Raises when the text does not parse; open_mirror_document turns that into a status.
    spec->FromURLOrThrow(location.url,
                         Utilities::TextEncodingList(Utilities::encodingUTF8, Utilities::CurrentPreferredEncoding()),
                         OptionsOfPair(location).get_shared(), {});
    return boost::make_shared<ItemAccessSpec>(spec, SessionOptions());
}

void ShowMirrorWindow(const MirrorDocument& document)
{
    const bool leftToRight = document.left_to_right.value_or(true);
    if (!document.second.url.empty()) {
        ShowMirrorWindowWithAccessSpecs(WindowLocation(document.first), WindowLocation(document.second), leftToRight,
                                        document.delete_strays);
    } else if (document.folder) {
        ShowMirrorWindowWithFolder(WindowLocation(document.first), leftToRight, document.delete_strays,
                                   *document.folder);
    } else {
        // Reached when the PATH line named no folder: the window opens with the remote side alone
        // and the user picks the folder.
        ShowMirrorWindowWithAccessSpec(WindowLocation(document.first), leftToRight, document.delete_strays);
    }
}

// The document's own mirror, started as the mirror window starts one.
int32_t StartMirror(const MirrorDocument& document)
{
    // Needs a document that passed CheckMirrorDocument; without a direction this would dereference
    // an empty optional.
    const bool leftToRight = *document.left_to_right;
    const ItemAccessSpecConstPtr first = WindowLocation(document.first);
    // The folder is the left side, so left to right means an upload.
    if (document.folder) return StartLocalMirror(*document.folder, first, leftToRight, document.delete_strays);
    const ItemAccessSpecConstPtr second = WindowLocation(document.second);
    // The callee takes source before destination, so the direction is expressed by swapping the
    // two sides.
    return leftToRight ? StartServerToServerMirror(first, second, document.delete_strays)
                       : StartServerToServerMirror(second, first, document.delete_strays);
}

// The condition under which a location's line is followed by "ENCRYPT":
// FTP or FTP with TLS, authenticated and with protected data.
bool WritesEncryptLine(const RemoteItemSpec& spec)
{
    const SecurityOptionsPtr options = spec.GetSecurityOptions();
    return (spec.GetProtocol() == &IProtocol::FTP || spec.GetProtocol() == &IProtocol::FTPS) &&
           options->GetAuthType() != SecurityOptions::auth_Plain &&
           options->GetProtectionType() != SecurityOptions::prot_Clear;
}

// The suffix is empty for the first side and "2" for the second, giving "URL " or "URL2 ". The
// ENCRYPT line must follow its address, since reading an address resets the pair.
void AppendLocationLines(std::string& text, const std::string& suffix, const ItemAccessSpecConstPtr& location)
{
    const RemoteItemSpecConstPtr spec = location->GetRemoteItemSpec();
    text += "URL" + suffix + " " + spec->GetURLString(Utilities::encodingUTF8, false, false) + "\r";
    if (WritesEncryptLine(*spec)) text += "ENCRYPT" + suffix + "\r";
}

}  // namespace

MirrorDocument ParseMirrorDocument(std::string_view text)
{
    MirrorDocument document;
    // The limit is applied here as well, so a caller that passes a longer text gets the same
    // settings as one that cuts it.
    for (std::string_view line : SplitCommandTextLines(text.substr(0, kMirrorDocumentReadLimit))) TakeLine(line, document);
    return document;
}

bool MirrorDocumentAddressTooLong(const MirrorDocument& document)
{
    // Counts bytes, not characters: 509 bytes pass and 510 do not. An unread side has an empty url
    // and passes.
    return document.first.url.size() > kMirrorDocumentURLLimit || document.second.url.size() > kMirrorDocumentURLLimit;
}

int32_t CheckMirrorDocument(const MirrorDocument& document)
{
    // A PATH line whose folder is missing still counts as a second side, so that the document
    // opens in the window rather than failing.
    if (!document.folder && document.second.url.empty() && !document.folder_not_found) return kParamErr;
    // The first address and a direction are required in both kinds of document.
    if (document.first.url.empty() || !document.left_to_right) return kParamErr;
    if (MirrorDocumentAddressTooLong(document)) return kParamErr;
    return 0;
}

std::string MirrorDocumentText(const MirrorDocumentSettings& settings)
{
    std::string text;
    if (settings.leftFolder) {
        // With a local folder, the remote right side takes the unnumbered URL line; the reader
        // then finds it in `first` and the folder in `folder`.
        AppendLocationLines(text, "", settings.right);
        text += "PATH " + HFSPathFromPosixPath(settings.leftFolder->string()) + "\r";
    } else {
        // Between two servers, `first` is the left side and `second` the right, which is the order
        // StartMirror relies on.
        AppendLocationLines(text, "", settings.left);
        AppendLocationLines(text, "2", settings.right);
    }
    text += settings.leftToRight ? "UPLOAD\r" : "DOWNLOAD\r";
    if (settings.deleteStrays) text += "DELETESTRAYS\r";
    if (settings.startAtOnce) text += "NOPROMPT\r";
    return text;
}

void WriteMirrorDocument(const std::filesystem::path& file, const MirrorDocumentSettings& settings)
{
    const std::string text = MirrorDocumentText(settings);
    // On an error this raises before the type and creator are touched.
    if (const std::error_code error = platform::ReplaceFileAtomically(file, text)) {
        Utilities::ThrowFileError(error.value(), file.string());
    }
    // Follows the replacement, so that type and creator are set on the file that now stands at
    // this path.
    Utilities::FileRef(file.string(), false).SetCreatorAndType(kMirrorDocumentCreator, kMirrorDocumentType);
}

int32_t open_mirror_document(const std::filesystem::path& path, std::string* refusal)
{
    // Gives the status of a refusal and, if the caller wants it, the sentence. The key needs its
    // %1%, which takes the file name without its folder.
    const auto refuse = [&](const char* key, const char* comment) {
        if (refusal != nullptr)
            *refusal = (boost::format(LocalizedString(key, comment)) % path.filename().string()).str();
        return kParamErr;
    };
    try {
        std::string text;
        {
            // The inner scope ends the use of the file before a window is shown or a mirror
            // started.
            Utilities::Fork fork(Utilities::fsRdPerm, false, Utilities::FileRef(path.string(), true));
            const int64_t size = fork.Size();
            // Bounds the memory by the read limit: a file of 20000 bytes gives a text of 16384.
            text.resize(size_t(std::min<int64_t>(size, int64_t(kMirrorDocumentReadLimit))));
            fork.Read(text.data(), text.size());
            fork.Close();
        }
        const MirrorDocument document = ParseMirrorDocument(text);
        // Tested before CheckMirrorDocument, which would return the same status for a long address
        // but without the sentence for the user.
        if (MirrorDocumentAddressTooLong(document))
            return refuse("The mirror document \"%1%\" holds an address longer than 509 bytes, so it is not opened",
                          "Mirror document refused; %1% = the document's file name");
        if (const int32_t status = CheckMirrorDocument(document)) return status;
        // Only a mirror that deletes nothing runs unseen.
        const bool atOnce = document.start_at_once && !document.delete_strays && !Utilities::isOptionKeyDown() &&
                            !document.folder_not_found;
        // NOPROMPT alone is not enough: DELETESTRAYS, a held Option key or a missing folder each
        // lead to the window.
        if (!atOnce) {
            ShowMirrorWindow(document);
            return 0;
        }
        // Only two remote sides are compared here. StartServerToServerMirror makes the same test
        // but returns a bare status, so testing first is what gives the user a reason. The test
        // may wait for host lookups.
        if (!document.folder &&
            !MirrorSidesAreApartAtStart(WindowLocation(document.first), WindowLocation(document.second)))
            return refuse("The mirror document \"%1%\" names one folder for both sides, or a folder inside the "
                          "other, so its mirror is not started",
                          "Mirror document refused; %1% = the document's file name");
        return StartMirror(document);
    } catch (...) {
        // Turns whatever was raised above, by reading the file or by parsing an address again,
        // into a status, so callers need only check the result.
        return OSStatusFromCurrentException();
    }
}
