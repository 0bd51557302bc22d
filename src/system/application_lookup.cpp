#include "system/application_lookup.h"

#include "core/assertion.h"
#include "core/error.h"
#include "core/text_conversion.h"
#include "core/throw_with_backtrace.h"
#include "platform/bundle.h"
#include "platform/desktop_apps.h"
#include "platform/value.h"
#include "system/address_without_password.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace Utilities {

namespace {

constexpr OSType kUnknownCreator = 0x3F3F3F3F;  // '????'
constexpr int32_t kItemNotFound = -43;

std::string CreatorText(OSType creator)
{
    return creator == kUnknownCreator ? std::string("????") : FourCharCodeToString(creator);
}

// The application of a desktop entry; nothing when its file went away
// since the desktop listed it. The entry's own place gives its id, so a
// link to an entry is not followed.
std::optional<ApplicationRef> ApplicationOf(const std::optional<platform::DesktopApp>& app)
{
    if (!app) return std::nullopt;
    try {
        return ApplicationRef(FileRef(app->file.string(), false));
    } catch (const NumericError& error) {
        if (error.GetCode() == kItemNotFound) return std::nullopt;
        throw;
    }
}

struct Criteria {
    std::optional<std::string> creator;  // the creator code's text
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> name;

    bool Matches(const platform::DesktopApp& app) const
    {
        return (!creator || app.creator == *creator) && (!bundleIdentifier || app.id == *bundleIdentifier) &&
               (!name || app.name == *name);
    }
};

// The first application that meets every criterion given.
std::optional<ApplicationRef> FindMatching(const Criteria& criteria)
{
    if (criteria.bundleIdentifier) {
        auto app = platform::DesktopAppWithId(*criteria.bundleIdentifier);
        return app && criteria.Matches(*app) ? ApplicationOf(app) : std::nullopt;
    }
    for (const auto& app : platform::AllDesktopApps()) {
        if (criteria.Matches(app)) {
            if (auto found = ApplicationOf(app)) return found;
        }
    }
    return std::nullopt;
}

// The running program itself, the one process whose creator code is known
// here.
std::optional<ApplicationRef> RunningApplicationWithCreator(OSType creator)
{
    if (creator != kLudraSignature) return std::nullopt;
    const auto executable = platform::ExecutablePath();
    if (executable.empty()) return std::nullopt;
    return ApplicationRef(FileRef(executable.string(), false));
}

bool IsGiven(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

void ThrowForStatus(const platform::DesktopResult& result)
{
    switch (result.status) {
    case platform::DesktopStatus::Ok:
        return;
    case platform::DesktopStatus::NotFound:
        ThrowWithBacktrace(OSError(kLSApplicationNotFoundErr));
    case platform::DesktopStatus::NoSuchFile:
        ThrowWithBacktrace(OSError(kItemNotFound));
    case platform::DesktopStatus::Failed:
        break;
    }
    ThrowWithBacktrace(OSError(kLSUnknownErr));
}

void CheckAddress(const std::string& address)
{
    if (!platform::Url::Create(address)) ThrowWithBacktrace(OSError(kLSMalformedAddressErr));
}

}  // namespace

void OpenURL(const std::string& address)
{
    CheckAddress(address);
    ThrowForStatus(platform::OpenURI(Utilities::AddressWithoutPassword(address)));
}

std::optional<ApplicationRef> FindApplication(OSType creator, const std::optional<std::string>& bundleIdentifier,
                                              const std::optional<std::string>& name)
{
    const bool usableCreator = creator != 0 && creator != kUnknownCreator;
    const bool givenIdentifier = IsGiven(bundleIdentifier);
    const bool givenName = IsGiven(name);
    if (!usableCreator && !givenIdentifier && !givenName) return std::nullopt;

    Criteria everything;
    if (creator != 0) everything.creator = CreatorText(creator);
    if (givenIdentifier) everything.bundleIdentifier = bundleIdentifier;
    if (givenName) everything.name = name;
    if (auto found = FindMatching(everything)) return found;

    if (usableCreator) {
        if (auto found = FindMatching(Criteria{CreatorText(creator), std::nullopt, std::nullopt})) return found;
        if (auto running = RunningApplicationWithCreator(creator)) return running;
    }
    if (givenIdentifier) {
        if (auto found = FindMatching(Criteria{std::nullopt, bundleIdentifier, std::nullopt})) return found;
    }
    if (givenName) return FindMatching(Criteria{std::nullopt, std::nullopt, name});
    return std::nullopt;
}

std::optional<ApplicationRef> ApplicationForInfo(OSType type, OSType creator,
                                                 const std::optional<std::string>& extension, uint32_t /*roles*/)
{
    const bool givenExtension = IsGiven(extension);
    if (type == 0 && creator == 0 && !givenExtension) return std::nullopt;
    if (creator != 0 && creator != kUnknownCreator) {
        if (auto found = FindMatching(Criteria{CreatorText(creator), std::nullopt, std::nullopt})) return found;
    }
    if (givenExtension) {
        if (auto found = ApplicationOf(platform::DefaultDesktopAppForType(platform::MimeTypeForExtension(*extension)))) {
            return found;
        }
    }
    constexpr OSType kTextType = 0x54455854;  // 'TEXT'
    if (type == kTextType) return ApplicationOf(platform::DefaultDesktopAppForType("text/plain"));
    return std::nullopt;
}

std::optional<ApplicationRef> FindApplicationWithCreator(OSType creator)
{
    return FindApplication(creator, std::nullopt, std::nullopt);
}

std::vector<ApplicationRef> ApplicationsForURL(const std::string& address, uint32_t /*roles*/)
{
    std::vector<ApplicationRef> applications;
    if (!platform::Url::Create(address)) return applications;
    std::vector<platform::DesktopApp> apps;
    if (!platform::DesktopAppsForURI(address, apps).ok()) return applications;
    for (const auto& app : apps) {
        if (auto application = ApplicationOf(app)) applications.push_back(std::move(*application));
    }
    return applications;
}

std::vector<ApplicationRef> ApplicationsForMimeType(const std::string& mimeType, uint32_t /*roles*/)
{
    std::vector<ApplicationRef> applications;
    for (const auto& app : platform::DesktopAppsForType(mimeType)) {
        if (auto application = ApplicationOf(app)) applications.push_back(std::move(*application));
    }
    return applications;
}

bool ApplicationAcceptsMimeType(const ApplicationRef& application, const std::string& mimeType, uint32_t /*roles*/)
{
    const ApplicationBundle bundle = application.GetBundle();
    return bundle && platform::DesktopAppAcceptsType(*bundle, mimeType);
}

std::optional<ApplicationRef> DefaultApplicationForURL(const std::string& address, uint32_t /*roles*/)
{
    CheckAddress(address);
    std::optional<platform::DesktopApp> app;
    const auto result = platform::DefaultDesktopAppForURI(address, app);
    if (result.status == platform::DesktopStatus::NotFound) return std::nullopt;
    ThrowForStatus(result);
    return ApplicationOf(app);
}

std::optional<ApplicationRef> DefaultHandlerForURLScheme(const std::string& scheme)
{
    return ApplicationOf(platform::DefaultDesktopAppForScheme(scheme));
}

void SetDefaultHandlerForURLScheme(const std::string& scheme, const ApplicationRef& application)
{
    if (!FileRef::TryMake(application.GetFile())) {
        AssertionFailed("this->is_initialized()", __func__, __FILE__, __LINE__);
    }
    const std::string identifier = application.GetBundleIdentifier();
    if (identifier.empty()) ThrowWithBacktrace(OSError(kLSNotAnApplicationErr));
    ThrowForStatus(platform::SetDefaultDesktopAppForScheme(scheme, identifier));
}

std::optional<ApplicationRef> DefaultFTPHandler()
{
    return DefaultHandlerForURLScheme("ftp");
}

void MakeDefaultFTPHandler(const ApplicationRef& application)
{
    SetDefaultHandlerForURLScheme("ftp", application);
    SetDefaultHandlerForURLScheme("ftps", application);
}

std::optional<ApplicationRef> DefaultSFTPHandler()
{
    return DefaultHandlerForURLScheme("sftp");
}

void MakeDefaultSFTPHandler(const ApplicationRef& application)
{
    SetDefaultHandlerForURLScheme("sftp", application);
}

}  // namespace Utilities
