#include "system/applications_processes.h"

#include "core/error.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "platform/desktop_apps.h"
#include "platform/value.h"
#include "system/application_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace Utilities {

namespace {

constexpr OSType kUnknownSignature = 0x3F3F3F3F;  // '????'
constexpr const char* kWebAddress = "https://www.example.com/";

// What /proc tells of a process: its signature and type, when known.
struct KnownProcess {
    OSType signature = 0;
    OSType type = 0;
};

// The program's own executable, by device and inode, so that every path
// that leads to it (links, another folder's view) counts.
bool IsOwnExecutable(const struct stat& program)
{
    static const std::optional<std::pair<dev_t, ino_t>> own = []() -> std::optional<std::pair<dev_t, ino_t>> {
        struct stat status {};
        if (::stat("/proc/self/exe", &status) != 0) return std::nullopt;
        return std::make_pair(status.st_dev, status.st_ino);
    }();
    return own && program.st_dev == own->first && program.st_ino == own->second;
}

// The signature table: only processes of the program itself are known
// ('LdRa', an application). Nothing tells which running program is a file
// manager or a web browser, so no other signature is ever found.
std::optional<KnownProcess> IdentifyProcess(pid_t pid)
{
    struct stat program {};
    const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
    // Another user's processes cannot be looked into: passed over.
    if (::stat(exe.c_str(), &program) != 0) return std::nullopt;
    if (IsOwnExecutable(program)) return KnownProcess{kLudraSignature, kProcessTypeApplication};
    return std::nullopt;
}

template <class Matches>
bool WalkProcesses(Matches matches, ProcessSerialNumber* process, uint64_t* mode)
{
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir("/proc"), ::closedir);
    if (!folder) return false;
    while (const dirent* entry = ::readdir(folder.get())) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || pid <= 0) continue;
        const auto known = IdentifyProcess(static_cast<pid_t>(pid));
        if (!known || !matches(*known)) continue;
        if (process) process->pid = static_cast<pid_t>(pid);
        if (mode) *mode = 0;
        return true;
    }
    return false;
}

bool IsUsableSignature(OSType signature)
{
    return signature != 0 && signature != kUnknownSignature;
}

}  // namespace

bool findProcess(OSType signature, OSType processType, ProcessSerialNumber* process, uint64_t* mode)
{
    if (!IsUsableSignature(signature)) return false;
    return WalkProcesses(
        [&](const KnownProcess& known) {
            if (known.signature != signature) return false;
            if (processType != 0) return known.type == processType;
            return known.type == kProcessTypeApplication || known.type == kProcessTypeBackground;
        },
        process, mode);
}

bool findProcessBySignature(OSType signature, ProcessSerialNumber* process)
{
    if (!IsUsableSignature(signature)) return false;
    return WalkProcesses([&](const KnownProcess& known) { return known.signature == signature; }, process, nullptr);
}

platform::Bundle& ownBundle()
{
    // The program has no plug-ins that carry this code into other bundles.
    return platform::Bundle::Main();
}

platform::Bundle* ownBundleWithInfoKey(const std::string& key)
{
    platform::Bundle& bundle = ownBundle();
    const platform::DictionaryRef info = bundle.infoDictionary();
    if (info && info->find(key)) return &bundle;
    return nullptr;
}

std::optional<ApplicationRef> defaultWebBrowser()
{
    std::optional<ApplicationRef> browser = DefaultApplicationForURL(kWebAddress, kLSRolesViewer);
    if (!browser || !FileRef::TryMake(browser->GetFile())) return std::nullopt;
    return browser;
}

void markKeychainItem(const boost::optional<KeychainItemRef>& item)
{
    if (!item) return;
    item->SetCustomIcon(kLudraSignature, kProcessTypeApplication);
    item->SetDescription(LocalizedString("Ludra password", "Description for Ludra password items in Keychain"));
}

void refreshKeychainItemMark(const boost::optional<KeychainItemRef>& item)
{
    if (!item) return;
    const auto creator = item->GetCustomIconCreator();
    const auto type = item->GetCustomIconType();
    if (creator && type && *creator == kLudraSignature && *type == kProcessTypeApplication) markKeychainItem(item);
}

void showHelpAnchor(const std::string& anchor)
{
    // resourcePath refuses a name that would lead outside the bundle.
    const auto page = ownBundle().resourcePath(anchor, "html", "help");
    if (!page) {
        ThrowWithBacktrace(Error("The help page \"" + anchor + "\" could not be shown",
                                 "the program has no such help page"));
    }
    const platform::UrlRef url = platform::Url::FromFilePath(page->string());
    if (!url) ThrowWithBacktrace(OSError(kLSMalformedAddressErr));
    const std::optional<ApplicationRef> browser = defaultWebBrowser();
    const ApplicationBundle entry = browser ? browser->GetBundle() : nullptr;
    if (!entry) ThrowWithBacktrace(OSError(kLSApplicationNotFoundErr));
    if (!platform::LaunchDesktopApp(*entry, {url->text()}).ok()) ThrowWithBacktrace(OSError(kLSUnknownErr));
}

}  // namespace Utilities
