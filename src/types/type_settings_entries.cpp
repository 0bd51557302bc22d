// Reading a stored type settings dictionary into records, and a record back
// into its entry. A malformed entry or value is logged and skipped: one bad
// value in the user's settings must not stop every later type lookup, and
// with them every transfer. Nothing is rewritten because of it.
#include "types/type_registry.h"

#include "core/log_object.h"
#include "core/text_conversion.h"
#include "types/type_settings_format.h"

#include <algorithm>

namespace {

namespace Keys = TypeSettingsKeys;

class EntryReader {
public:
    EntryReader(const platform::Dictionary& entry, std::string identifier)
        : mEntry(entry), mContext("Type settings of \"" + identifier + "\"")
    {
    }

    // A boolean, or a number (non-zero is true); anything else is unset.
    std::optional<bool> Flag(const char* key) const
    {
        const platform::ValueRef value = mEntry.find(key);
        if (const auto flag = platform::As<platform::Boolean>(value)) return flag->value();
        if (const auto number = platform::As<platform::Number>(value)) return number->toInt32() != 0;
        return std::nullopt;
    }

    template <class K>
    boost::intrusive_ptr<const K> Value(const char* key, const char* expected) const
    {
        const platform::ValueRef value = mEntry.find(key);
        if (!value) return {};
        auto typed = platform::As<K>(value);
        if (!typed) Ignored(key, expected);
        return typed;
    }

    std::optional<std::vector<std::string>> Strings(const char* key) const
    {
        const auto array = Value<platform::Array>(key, "an array");
        if (!array) return std::nullopt;
        std::vector<std::string> strings;
        for (const platform::ValueRef& item : *array) {
            const auto text = platform::As<platform::String>(item);
            if (!text) {
                Ignored(key, "an array of strings");
                return std::nullopt;
            }
            strings.push_back(text->utf8());
        }
        return strings;
    }

    void Ignored(const char* key, const std::string& expected) const
    {
        Utilities::Log::shared().log(Utilities::LogFlag::Warning,
                                     mContext + ": \"" + key + "\" is not " + expected + "; ignored", true);
    }

    const std::string& Context() const { return mContext; }

private:
    const platform::Dictionary& mEntry;
    std::string mContext;
};

TypeSettings ReadSettings(const EntryReader& reader, uint32_t level)
{
    TypeSettings settings;
    settings.canAutoDecode = TypeSetting<bool>(level, reader.Flag(Keys::kCanAutoDecode));
    settings.autoDecode = TypeSetting<bool>(level, reader.Flag(Keys::kAutoDecode));
    settings.appendOutgoingExtension = TypeSetting<bool>(level, reader.Flag(Keys::kAppendOutgoingExtension));
    if (const auto action = reader.Value<platform::Number>(Keys::kTransferAction, "a number")) {
        const int32_t code = action->toInt32();
        if (code >= AbstractType::transferAction_Save && code <= AbstractType::transferAction_Edit) {
            settings.transferAction = TypeSetting<AbstractType::ETransferAction>(level, AbstractType::ETransferAction(code));
        }
    }
    if (const auto mode = reader.Value<platform::String>(Keys::kTransferMode, "a string")) {
        const std::vector<TransferMode>& modes = GetTransferModes();
        const auto found = std::find_if(modes.begin(), modes.end(),
                                        [&](const TransferMode& known) { return known.GetIdentifier() == mode->utf8(); });
        if (found != modes.end()) {
            settings.transferMode = TypeSetting<TransferMode>(level, *found);
        } else {
            reader.Ignored(Keys::kTransferMode, "a transfer mode");
        }
    }
    if (const auto outgoing = reader.Value<platform::String>(Keys::kOutgoingType, "a string")) {
        settings.outgoingType = TypeSetting<LazyType>(level, LazyType(outgoing->utf8()));
    }
    if (const auto application = reader.Value<platform::Dictionary>(Keys::kApplication, "a dictionary")) {
        settings.application =
            TypeSetting<Utilities::LazyApplicationRef>(level, ReadApplicationRef(*application, reader.Context()));
    }
    if (const auto editor = reader.Value<platform::Dictionary>(Keys::kEditor, "a dictionary")) {
        settings.editor = TypeSetting<Utilities::LazyApplicationRef>(level, ReadApplicationRef(*editor, reader.Context()));
    }
    return settings;
}

AbstractType ReadEntry(const std::string& identifier, uint32_t level, const platform::Dictionary& entry)
{
    using Impl = AbstractType::Impl;
    const EntryReader reader(entry, identifier);
    TypeSettings settings = ReadSettings(reader, level);
    if (reader.Flag(Keys::kExtrinsic).value_or(false)) {
        return AbstractType(std::make_shared<Impl>(level, identifier, std::move(settings)));
    }
    const std::optional<std::vector<std::string>> extensions = reader.Strings(Keys::kExtensions);
    std::optional<std::vector<FileType>> fileTypes;
    if (const auto codes = reader.Strings(Keys::kFileTypes)) {
        fileTypes.emplace();
        for (const std::string& code : *codes) fileTypes->push_back(Utilities::FourCharCodeFromString(code));
    }
    std::vector<LazyType> superTypes;
    if (const auto identifiers = reader.Strings(Keys::kSuperTypes)) {
        for (const std::string& superType : *identifiers) superTypes.emplace_back(superType);
    }
    AbstractType::Registry::AddResourcePreservingSuperType(identifier, superTypes);
    return AbstractType(std::make_shared<Impl>(level, true, identifier, std::move(superTypes), extensions,
                                               std::move(fileTypes), std::move(settings)));
}

}  // namespace

void AbstractType::Registry::ReadTypeSettings(TypeMap& map, uint32_t level, const platform::Dictionary& settings)
{
    for (const auto& [key, value] : settings) {
        const auto entry = platform::As<platform::Dictionary>(value);
        if (!entry) {
            Utilities::Log::shared().log(Utilities::LogFlag::Warning,
                                         "Type settings of \"" + key + "\" are not a dictionary; ignored", true);
            continue;
        }
        const std::string identifier = ResolveTypeAlias(key);
        map.insert_or_assign(identifier, ReadEntry(identifier, level, *entry));
    }
}

platform::DictionaryRef AbstractType::Impl::WriteSettings()
{
    // Values stored in an earlier run that nothing has asked for yet are
    // loaded first, so that the new entry keeps them.
    LoadSettings(0x3FF, *this);
    platform::DictionaryBuilder entry;
    auto user = [](const auto& setting) { return setting.level == kLevelUser && setting.value; };
    if (user(mSettings.autoDecode)) entry.set(Keys::kAutoDecode, platform::MakeBool(*mSettings.autoDecode.value));
    if (user(mSettings.transferAction)) {
        entry.set(Keys::kTransferAction, platform::Number::CreateInt32(int32_t(*mSettings.transferAction.value)));
    }
    if (user(mSettings.appendOutgoingExtension)) {
        entry.set(Keys::kAppendOutgoingExtension, platform::MakeBool(*mSettings.appendOutgoingExtension.value));
    }
    if (user(mSettings.transferMode)) {
        entry.set(Keys::kTransferMode, platform::MakeString(mSettings.transferMode.value->GetIdentifier()));
    }
    if (user(mSettings.outgoingType)) {
        entry.set(Keys::kOutgoingType, platform::MakeString(mSettings.outgoingType.value->GetType().GetIdentifier()));
    }
    if (user(mSettings.application)) entry.set(Keys::kApplication, WriteApplicationRef(mSettings.application.value));
    if (user(mSettings.editor)) entry.set(Keys::kEditor, WriteApplicationRef(mSettings.editor.value));
    if (mLevel == kLevelUser || mLevel == kLevelProgramDynamic) {
        if (mExtensions) {
            platform::ArrayBuilder extensions;
            for (const std::string& extension : *mExtensions) extensions.append(platform::MakeString(extension));
            entry.set(Keys::kExtensions, extensions.build());
        }
        if (mFileTypes) {
            platform::ArrayBuilder fileTypes;
            for (FileType fileType : *mFileTypes) fileTypes.append(platform::MakeString(FileTypeToStoredString(fileType)));
            entry.set(Keys::kFileTypes, fileTypes.build());
        }
        platform::ArrayBuilder superTypes;
        for (const LazyType& superType : GetSuperTypes()) superTypes.append(platform::MakeString(superType.GetIdentifier()));
        entry.set(Keys::kSuperTypes, superTypes.build());
    } else {
        entry.set(Keys::kExtrinsic, platform::MakeBool(true));
    }
    return entry.build();
}
