// The applications the desktop associates with a type (level 4), asked by
// the MIME types of the record's own extensions and Finder file types: the
// desktop's entries and its MIME database answer directly, no file is made
// for the question. Desktop entries have no roles: every application that
// opens a type also serves as its editor.
#include "types/type_registry.h"

#include "platform/desktop_apps.h"
#include "system/application_lookup.h"
#include "types/application_corrections.h"
#include "types/application_names.h"
#include "types/standard_types.h"

#include <algorithm>

namespace {

constexpr FileType kTextFileType = 0x54455854;  // 'TEXT'

// The MIME types of the record's own extensions, then of its file types
// ('TEXT' is text/plain; the desktop knows no other Finder types).
std::vector<std::string> OwnMimeTypes(const std::optional<std::vector<std::string>>& extensions,
                                      const std::optional<std::vector<FileType>>& fileTypes)
{
    std::vector<std::string> mimeTypes;
    auto add = [&mimeTypes](const std::string& mimeType) {
        if (!mimeType.empty() && std::find(mimeTypes.begin(), mimeTypes.end(), mimeType) == mimeTypes.end()) {
            mimeTypes.push_back(mimeType);
        }
    };
    if (extensions) {
        for (const std::string& extension : *extensions) {
            if (!extension.empty()) add(platform::MimeTypeForExtension(extension));
        }
    }
    if (fileTypes) {
        for (FileType fileType : *fileTypes) {
            if (fileType == kTextFileType) add("text/plain");
        }
    }
    return mimeTypes;
}

// Whether the application has the role for items of the Finder file types
// or extensions, folders when `folder` is set: asked by their MIME types (a
// folder is also "inode/directory", whatever its name). Desktop entries
// have no roles, so an application that opens one of the types has every
// role.
bool AppHasRole(const Utilities::ApplicationRef& application, uint32_t roles, bool folder,
                const std::optional<std::vector<FileType>>& fileTypes,
                const std::optional<std::vector<std::string>>& extensions)
{
    std::vector<std::string> mimeTypes = OwnMimeTypes(extensions, fileTypes);
    if (folder) mimeTypes.push_back("inode/directory");
    return std::any_of(mimeTypes.begin(), mimeTypes.end(), [&](const std::string& mimeType) {
        return Utilities::ApplicationAcceptsMimeType(application, mimeType, roles);
    });
}

}  // namespace

void AbstractType::Impl::LoadApplications(uint32_t mask)
{
    const uint32_t wanted = mask & ~mLoadedSettings;
    constexpr uint32_t kApplicationBits = kSettingApplications | kSettingApplication | kSettingEditors | kSettingEditor;
    if ((wanted & kApplicationBits) == 0) return;
    // A type that declares neither extensions nor file types of its own
    // leaves its applications to its super types.
    const std::vector<std::string> mimeTypes = OwnMimeTypes(mExtensions, mFileTypes);
    if (mimeTypes.empty()) return;
    if ((wanted & (kSettingApplications | kSettingEditors)) != 0) {
        std::vector<Utilities::ApplicationRef> found;
        for (const std::string& mimeType : mimeTypes) {
            std::vector<Utilities::ApplicationRef> forType =
                Utilities::ApplicationsForMimeType(mimeType, Utilities::kLSRolesAll);
            found.insert(found.end(), forType.begin(), forType.end());
        }
        // The bundle's corrections for the type, by role.
        auto corrected = [&](uint32_t role) {
            return NameAndSortApplications(
                AddIncludedApplications(RemoveExcludedApplications(found, mIdentifier, role), mIdentifier, role));
        };
        if (wanted & kSettingApplications) {
            if (ApplicationList named = corrected(Utilities::kLSRolesViewer); !named.empty()) {
                mApplications = TypeSetting<ApplicationList>(kLevelLaunchServices, std::move(named));
            }
        }
        if (wanted & kSettingEditors) {
            if (ApplicationList named = corrected(Utilities::kLSRolesEditor); !named.empty()) {
                mEditors = TypeSetting<ApplicationList>(kLevelLaunchServices, std::move(named));
            }
        }
    }
    if ((wanted & (kSettingApplication | kSettingEditor)) != 0) {
        const FileType firstFileType = mFileTypes && !mFileTypes->empty() ? mFileTypes->front() : 0;
        const std::optional<std::string> firstExtension =
            mExtensions && !mExtensions->empty() ? std::optional<std::string>(mExtensions->front()) : std::nullopt;
        const std::optional<Utilities::ApplicationRef> application =
            Utilities::ApplicationForInfo(firstFileType, 0, firstExtension, Utilities::kLSRolesAll);
        if (application) {
            const bool folder = ConformsTo(StandardTypes::Directory().GetIdentifier());
            auto hasRole = [&](uint32_t role) {
                return AppHasRole(*application, role, folder, mFileTypes, mExtensions);
            };
            auto store = [&](TypeSetting<Utilities::LazyApplicationRef>& setting, uint32_t role) {
                if (const auto kept = ApplicationFilter(application, mIdentifier, role)) {
                    setting = TypeSetting<Utilities::LazyApplicationRef>(kLevelLaunchServices,
                                                                         Utilities::LazyApplicationRef(*kept));
                }
            };
            // The application that opens the type may be its viewer or its
            // editor; the editor must be one.
            const bool opens = hasRole(Utilities::kLSRolesViewer) || hasRole(Utilities::kLSRolesEditor);
            if ((wanted & kSettingApplication) && opens) store(mSettings.application, Utilities::kLSRolesViewer);
            if ((wanted & kSettingEditor) && hasRole(Utilities::kLSRolesEditor))
                store(mSettings.editor, Utilities::kLSRolesEditor);
        }
    }
}
