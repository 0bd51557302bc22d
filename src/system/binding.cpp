#include "system/binding.h"

#include "core/assertion.h"
#include "system/address_without_password.h"
#include "system/application_ref.h"
#include "system/file_ref.h"
#include "system/file_status.h"
#include "platform/xattr.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cerrno>
#include <string_view>

namespace Utilities {

namespace {

// The path of the item, which must still exist.
std::string ExistingPath(const FileRef& item)
{
    const auto existing = FileRef::TryMake(item);
    if (!existing) ThrowFileStatus(kFileNotFoundStatus);
    return existing->GetPath();
}

void WriteAttribute(const std::string& path, const char* name, std::string_view value)
{
    const int error = platform::WriteExtendedAttribute(path, name, value);
    if (error != 0 && !platform::IsAttributeUnsupported(error)) ThrowFileError(error);
}

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return icu::UnicodeString::fromUTF8(a).caseCompare(icu::UnicodeString::fromUTF8(b), U_FOLD_CASE_DEFAULT) == 0;
}

}  // namespace

void BindToApplication(const FileRef& file, const std::string& /*contentTypeIdentifier*/,
                       const ApplicationRef& application)
{
    const auto applicationFile = FileRef::TryMake(application.GetFile());
    if (!applicationFile) AssertionFailed("this->is_initialized()", __func__, __FILE__, __LINE__);
    // The whole path: a shortened one would name another file, or none.
    WriteAttribute(ExistingPath(file), kBindingAttribute, applicationFile->GetPath());
}

void RemoveCustomIcon(const FileRef& file)
{
    const int error = platform::RemoveExtendedAttribute(ExistingPath(file), kBindingAttribute);
    if (error != 0 && error != ENODATA && !platform::IsAttributeUnsupported(error)) ThrowFileError(error);
}

std::optional<std::string> FindDocumentTypeIconFile(const platform::DictionaryRef& infoDictionary,
                                                     const std::string& key, const std::string& value)
{
    if (!infoDictionary) return std::nullopt;
    const auto documentTypes = platform::As<platform::Array>(infoDictionary->find("CFBundleDocumentTypes"));
    if (!documentTypes) return std::nullopt;
    if (!platform::String::Create(value)) return std::nullopt;  // not text: nothing can equal it
    for (const auto& entry : *documentTypes) {
        const auto documentType = platform::As<platform::Dictionary>(entry);
        if (!documentType) continue;
        const auto list = platform::As<platform::Array>(documentType->find(key));
        if (!list) continue;
        for (const auto& element : *list) {
            const auto text = platform::As<platform::String>(element);
            if (!text || !EqualIgnoringCase(text->utf8(), value)) continue;
            // A match without an icon file does not end the search.
            if (const auto iconFile = platform::As<platform::String>(documentType->find("CFBundleTypeIconFile"))) {
                return iconFile->utf8();
            }
        }
    }
    return std::nullopt;
}

void SetQuarantineAttributes(const FileRef& item, const std::optional<std::string>& dataURL,
                             const std::optional<std::string>& originURL)
{
    if (!dataURL && !originURL) return;
    const std::string path = ExistingPath(item);
    const struct {
        const char* attribute;
        const std::optional<std::string>& address;
    } marks[] = {
        {kOriginURLAttribute, dataURL},
        {kReferrerURLAttribute, originURL},
    };
    for (const auto& mark : marks) {
        if (!mark.address) continue;
        const auto url = platform::Url::Create(*mark.address);
        if (!url) continue;  // never an attribute without an address in it
        WriteAttribute(path, mark.attribute, Utilities::AddressWithoutPassword(url->text()));
    }
}

}  // namespace Utilities
