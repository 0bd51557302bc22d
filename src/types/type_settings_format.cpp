/*
 * Converts application references to and from their dictionary form. Reading tries the alias first
 * and turns to the signature, bundle identifier and name only when the alias gives no file.
 * Writing stores those three values but no alias, so a reference written here is read back through
 * the second path. Values of the wrong kind are logged with the caller's context and then treated
 * as missing, so one bad key does not spoil the rest.
 */
#include "types/type_settings_format.h"

#include "core/log_object.h"
#include "core/text_conversion.h"
#include "system/alias.h"

#include <sstream>

namespace {

void LogIgnored(const std::string& context, const char* key, const char* expected)
{
    Utilities::Log::shared().log(Utilities::LogFlag::Warning,
                                 context + ": \"" + key + "\" is not " + expected + "; ignored", true);
}

// A missing key gives nothing silently, while a key with another kind of value gives nothing and a
// warning. An empty string counts as present.
std::optional<std::string> StringAt(const platform::Dictionary& reference, const char* key, const std::string& context)
{
    const platform::ValueRef value = reference.find(key);
    if (!value) return std::nullopt;
    if (const auto text = platform::As<platform::String>(value)) return text->utf8();
    LogIgnored(context, key, "a string");
    return std::nullopt;
}

std::optional<Utilities::LazyApplicationRef> FromAlias(const platform::Dictionary& reference,
                                                       const std::string& context)
{
    const platform::ValueRef value = reference.find(TypeSettingsKeys::kAlias);
    if (!value) return std::nullopt;
    const auto data = platform::As<platform::Data>(value);
    if (!data) {
        LogIgnored(context, TypeSettingsKeys::kAlias, "data");
        return std::nullopt;
    }
    // An alias that no longer resolves (or is not one of ours) is no
    // error: the other keys still name the application.
    try {
        // The alias is parsed from a stream over a copy of the stored bytes. Parsing and resolving
        // both sit inside the try, so an exception from either ends as an Info line and the caller
        // goes on to the other keys.
        std::istringstream stream(std::string(data->bytes().begin(), data->bytes().end()));
        const Utilities::Alias alias(stream);
        if (const std::optional<Utilities::FileRef> file = alias.Resolve()) return Utilities::LazyApplicationRef(*file);
    } catch (const std::exception& error) {
        Utilities::Log::shared().log(Utilities::LogFlag::Info,
                                     context + ": the application's alias is not used (" + error.what() + ")", true);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Utilities::LazyApplicationRef> ReadApplicationRef(const platform::Dictionary& reference,
                                                                const std::string& context)
{
    if (auto resolved = FromAlias(reference, context)) return resolved;
    const std::optional<std::string> signature = StringAt(reference, TypeSettingsKeys::kSignature, context);
    const std::optional<std::string> bundleIdentifier = StringAt(reference, TypeSettingsKeys::kBundleID, context);
    const std::optional<std::string> name = StringAt(reference, TypeSettingsKeys::kName, context);
    // One key is enough: with only a name, the result has creator 0, no bundle identifier and that
    // name.
    if (!signature && !bundleIdentifier && !name) return std::nullopt;
    const uint32_t creator = signature ? Utilities::FourCharCodeFromString(*signature) : 0;
    return Utilities::LazyApplicationRef(creator, bundleIdentifier, name);
}

platform::DictionaryRef WriteApplicationRef(const std::optional<Utilities::LazyApplicationRef>& application)
{
    platform::DictionaryBuilder reference;
    if (application) {
        // The parameter is const, so the getters are called on a local copy.
        Utilities::LazyApplicationRef known = *application;
        // A creator of 0 means none and gets no key at all.
        if (const std::optional<OSType> creator = known.GetCreator(); creator && *creator != 0) {
            reference.set(TypeSettingsKeys::kSignature, platform::MakeString(FileTypeToStoredString(*creator)));
        }
        if (const auto bundleIdentifier = known.GetBundleIdentifier()) {
            reference.set(TypeSettingsKeys::kBundleID, platform::MakeString(*bundleIdentifier));
        }
        if (const auto name = known.GetName()) reference.set(TypeSettingsKeys::kName, platform::MakeString(*name));
    }
    return reference.build();
}

std::string FileTypeToStoredString(uint32_t fileType)
{
    // 0x3F3F3F3F is four times the character code of '?', and is stored just as 0 is, so the two
    // cannot be told apart after reading back.
    if (fileType == 0 || fileType == 0x3F3F3F3F) return std::string();
    return Utilities::FourCharCodeToString(fileType);
}
