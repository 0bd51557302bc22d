/*
 * Answers questions about a file type through light handles onto shared records, and stores the
 * user's choices in them. A getter loads the setting into the record and, for most settings, walks
 * up the super types until one has a value, then falls back to a default. A setter changes and
 * saves the handle's own record alone, so sub types see the choice through the walk. LazyType puts
 * off the registry lookup until the type itself is needed, which lets records name their super
 * types by identifier.
 */
#include "types/abstract_type.h"

#include "core/assertion.h"
#include "types/abstract_type_impl.h"
#include "types/application_corrections.h"
#include "types/standard_types.h"
#include "types/type_registry.h"

namespace {

using Impl = AbstractType::Impl;

constexpr uint32_t kViewerRole = 2;
constexpr uint32_t kEditorRole = 4;

// The inherited walk: the record's own value when it counts, else the first
// value found among the super types, depth first (the whole chain above the
// first super type before the second). Each record passed has the setting
// loaded first, on behalf of the type asked about.
template <class R, class Own>
std::optional<R> InheritedSetting(Impl& record, uint32_t bit, Impl& requesting, const Own& own)
{
    // Loading comes first because the reader made by OwnValue looks only at what the record
    // already holds.
    record.LoadSettings(bit, requesting);
    // Having a value is what counts, not what it is: an own false for a bool ends the walk even if
    // a super type says true.
    if (std::optional<R> value = own(record)) return value;
    for (const LazyType& superType : record.GetSuperTypes()) {
        // For a type A with super types B and C, where B has super type D, the order is A, B, D,
        // C. Only the record changes on the way up; requesting stays A. Nothing notes the records
        // already visited, so the walk relies on super types never forming a cycle.
        if (std::optional<R> value = InheritedSetting<R>(superType->GetImpl(), bit, requesting, own)) return value;
    }
    return std::nullopt;
}

// Makes the reader that InheritedSetting calls on each record; the empty optional of an unset
// setting sends the walk on to the super types.
template <class T>
auto OwnValue(TypeSetting<T> TypeSettings::*setting)
{
    return [setting](Impl& record) -> std::optional<T> { return (record.Settings().*setting).value; };
}

// An application that is not installed counts as no value; one the desktop
// gave (level 4) is left out when the bundle excludes it for the type asked
// about.
auto OwnApplication(TypeSetting<Utilities::LazyApplicationRef> TypeSettings::*setting, const std::string& requesting,
                    uint32_t role)
{
    return [setting, requesting, role](Impl& record) -> std::optional<Utilities::ApplicationRef> {
        auto& own = record.Settings().*setting;
        if (!own.value) return std::nullopt;
        // An application that cannot be resolved gives an empty result, so the walk goes on and a
        // super type's application can stand in for it.
        std::optional<Utilities::ApplicationRef> resolved = own.value->Resolve();
        if (own.level == kLevelLaunchServices) resolved = ApplicationFilter(resolved, requesting, role);
        return resolved;
    };
}

// Likewise for the lists: the desktop's are corrected for the type asked
// about and labelled afresh.
auto OwnApplications(TypeSetting<ApplicationList>& (Impl::*setting)(), const std::string& requesting, uint32_t role)
{
    return [setting, requesting, role](Impl& record) -> std::optional<ApplicationList> {
        const TypeSetting<ApplicationList>& own = (record.*setting)();
        if (!own.value || own.level != kLevelLaunchServices) return own.value;
        // Even if the filter removes every entry, the result is still a value: the empty list ends
        // the walk instead of letting a super type's list through.
        return ApplicationListFilter(*own.value, requesting, role);
    };
}

// The first setter call of a run always stores and saves; later ones only
// when the record's own value changes.
template <class T, class Same>
void StoreUserValue(Impl& record, TypeSetting<T>& setting, uint32_t bit, T value, const Same& same)
{
    // Compares with the record's own value, not the inherited one: setting true where true is
    // merely inherited still stores it, and the type then keeps it when the super type changes. An
    // equal value that was loaded from another level returns here and keeps that level.
    if ((record.GetLoadedSettings() & bit) != 0 && setting.value && same(*setting.value, value)) return;
    setting = TypeSetting<T>(kLevelUser, std::move(value));
    // Lets the next call with an equal value take the early return above.
    record.MarkLoaded(bit);
    record.SaveUserSettings(true);
}

// Applications are the same when they are the same file; an own value that
// names no installed application is different from any.
void StoreUserApplication(Impl& record, TypeSetting<Utilities::LazyApplicationRef>& setting, uint32_t bit,
                          const Utilities::ApplicationRef& value)
{
    // The comparison uses the captured value and ignores its second argument, which is the same
    // application already wrapped for storing.
    StoreUserValue(record, setting, bit, Utilities::LazyApplicationRef(value),
                   [&value](Utilities::LazyApplicationRef& own, const Utilities::LazyApplicationRef&) {
                       const std::optional<Utilities::ApplicationRef> resolved = own.Resolve();
                       return resolved && !(resolved->GetFile() != value.GetFile());
                   });
}

}  // namespace

// ---- Handles ----

AbstractType::AbstractType(const std::string& identifier) : AbstractType(Registry::GetType(identifier)) {}

AbstractType::AbstractType(std::shared_ptr<Impl> record) : mImpl(std::move(record)) {}

// Hands out a mutable record from a const handle, which is how the const setters work. Handles
// that share a record see each other's changes. A handle without a record stops at the assertion.
AbstractType::Impl& AbstractType::GetImpl() const
{
    if (!mImpl) AssertionFailed("mImpl", __func__, __FILE__, __LINE__);
    return *mImpl;
}

std::string AbstractType::GetIdentifier() const
{
    return GetImpl().GetIdentifier();
}

// Compares identifiers rather than record pointers, as operator< does, so the two agree when
// handles serve as ordered keys.
bool AbstractType::operator==(const AbstractType& other) const
{
    return GetImpl().GetIdentifier() == other.GetImpl().GetIdentifier();
}

bool AbstractType::operator<(const AbstractType& other) const
{
    return GetImpl().GetIdentifier() < other.GetImpl().GetIdentifier();
}

// A LazyType that knows its identifier is compared without being resolved.
bool AbstractType::Equals(const LazyType& type) const
{
    return GetImpl().GetIdentifier() == type.GetIdentifier();
}

bool AbstractType::ConformsTo(const AbstractType& type) const
{
    return GetImpl().ConformsTo(type.GetImpl().GetIdentifier());
}

bool AbstractType::IsDeclared() const
{
    return !GetImpl().IsUndeclared();
}

bool AbstractType::IsDynamicType() const
{
    return Registry::IsDynamicIdentifier(GetImpl().GetIdentifier());
}

// Lists this type first, then each super type's chain, depth first. A type that fails the
// predicate is left out, but its super types are still searched. Duplicates stay: if A has super
// types B and C, both below D, and all match, the result is A, B, D, C, D.
std::vector<AbstractType> AbstractType::GetSuperTypesMatching(
    const std::function<bool(const AbstractType&)>& predicate) const
{
    std::vector<AbstractType> matches;
    if (predicate(*this)) matches.push_back(*this);
    for (const LazyType& superType : GetImpl().GetSuperTypes()) {
        std::vector<AbstractType> above = superType->GetSuperTypesMatching(predicate);
        matches.insert(matches.end(), above.begin(), above.end());
    }
    return matches;
}

// ---- Declaration ----

std::string AbstractType::GetExtension() const
{
    const auto extensions = GetImpl().GetInheritedExtensions();
    return extensions && !extensions->empty() ? extensions->front() : std::string();
}

// The first of the own or inherited file types; 0 means there is none.
FileType AbstractType::GetFileType() const
{
    const auto fileTypes = GetImpl().GetInheritedFileTypes();
    return fileTypes && !fileTypes->empty() ? fileTypes->front() : 0;
}

std::string AbstractType::GetDescription() const
{
    Impl& record = GetImpl();
    // The text is kept in the record, so it is built once for the handles sharing it, until
    // SetApplication drops it.
    if (!record.DescriptionCache()) {
        record.DescriptionCache() = Registry::LoadTypeDescription(
            record.GetIdentifier(), record.GetInheritedExtensions(), GetApplication(), record.GetInheritedFileTypes(),
            ConformsTo(*StandardTypes::Directory()), ConformsTo(*StandardTypes::Alias()),
            ConformsTo(*StandardTypes::StuffItDecodable()));
    }
    return *record.DescriptionCache();
}

Utilities::Icon AbstractType::GetIcon() const
{
    Impl& record = GetImpl();
    if (!record.IconCache()) {
        record.IconCache() = Registry::LoadTypeIcon(record.GetIdentifier(), record.GetInheritedExtensions(),
                                                    GetApplication(), record.GetInheritedFileTypes(),
                                                    ConformsTo(*StandardTypes::Directory()),
                                                    ConformsTo(*StandardTypes::StuffItDecodable()));
    }
    return *record.IconCache();
}

// ---- Settings ----

bool AbstractType::GetAutoDecode() const
{
    // The record is passed twice: as the start of the walk and as the type on whose behalf each
    // super type's setting is loaded.
    return InheritedSetting<bool>(GetImpl(), kSettingAutoDecode, GetImpl(), OwnValue(&TypeSettings::autoDecode))
        .value_or(false);
}

void AbstractType::SetAutoDecode(bool value) const
{
    StoreUserValue(GetImpl(), GetImpl().Settings().autoDecode, kSettingAutoDecode, value, std::equal_to<bool>());
}

bool AbstractType::GetAppendOutgoingExtension() const
{
    return InheritedSetting<bool>(GetImpl(), kSettingAppendOutgoingExtension, GetImpl(),
                                  OwnValue(&TypeSettings::appendOutgoingExtension))
        .value_or(false);
}

void AbstractType::SetAppendOutgoingExtension(bool value) const
{
    StoreUserValue(GetImpl(), GetImpl().Settings().appendOutgoingExtension, kSettingAppendOutgoingExtension, value,
                   std::equal_to<bool>());
}

AbstractType::ETransferAction AbstractType::GetTransferAction() const
{
    // Not inherited: what a super type does with its downloads says nothing
    // about its sub types.
    Impl& record = GetImpl();
    // This getter bypasses InheritedSetting, so it has to load the setting itself before reading
    // it.
    record.LoadSettings(kSettingTransferAction, record);
    return record.Settings().transferAction.value.value_or(transferAction_Save);
}

void AbstractType::SetTransferAction(ETransferAction value) const
{
    StoreUserValue(GetImpl(), GetImpl().Settings().transferAction, kSettingTransferAction, value,
                   std::equal_to<ETransferAction>());
}

TransferMode AbstractType::GetTransferMode() const
{
    return InheritedSetting<TransferMode>(GetImpl(), kSettingTransferMode, GetImpl(),
                                          OwnValue(&TypeSettings::transferMode))
        .value_or(TransferModeBinary);
}

void AbstractType::SetTransferMode(const TransferMode& value) const
{
    StoreUserValue(GetImpl(), GetImpl().Settings().transferMode, kSettingTransferMode, value,
                   [](const TransferMode& a, const TransferMode& b) { return !(a != b); });
}

AbstractType AbstractType::GetOutgoingType() const
{
    const std::optional<LazyType> outgoing = InheritedSetting<LazyType>(
        GetImpl(), kSettingOutgoingType, GetImpl(), OwnValue(&TypeSettings::outgoingType));
    // The type is looked up only now, after the walk has settled on one.
    return outgoing ? outgoing->GetType() : StandardTypes::ResourcePreserving().GetType();
}

// Whatever level the list came from, the bundle's corrections for this
// type leave their applications out of it.
ApplicationList AbstractType::GetApplications() const
{
    const std::optional<ApplicationList> found = InheritedSetting<ApplicationList>(
        GetImpl(), kSettingApplications, GetImpl(), OwnApplications(&Impl::Applications, GetIdentifier(), kViewerRole));
    // The walk has already filtered a desktop list; this pass also covers lists from other levels,
    // such as the user's. Both use this type's identifier, even for a list found on a super type.
    return found ? ApplicationListFilter(*found, GetIdentifier(), kViewerRole) : ApplicationList();
}

// Unlike GetApplications, this does no filtering after the walk: an application set at user level
// is returned even if the bundle excludes it for this type.
std::optional<Utilities::ApplicationRef> AbstractType::GetApplication() const
{
    return InheritedSetting<Utilities::ApplicationRef>(GetImpl(), kSettingApplication, GetImpl(),
                                                       OwnApplication(&TypeSettings::application, GetIdentifier(),
                                                                      kViewerRole));
}

void AbstractType::SetApplication(const Utilities::ApplicationRef& value) const
{
    Impl& record = GetImpl();
    StoreUserApplication(record, record.Settings().application, kSettingApplication, value);
    // The kind text and the icon depend on the application.
    record.DescriptionCache().reset();
    // Both caches are dropped after the store, and even when the store found nothing to change;
    // the next getter rebuilds them from GetApplication.
    record.IconCache().reset();
}

ApplicationList AbstractType::GetEditors() const
{
    const std::optional<ApplicationList> found = InheritedSetting<ApplicationList>(
        GetImpl(), kSettingEditors, GetImpl(), OwnApplications(&Impl::Editors, GetIdentifier(), kEditorRole));
    return found ? ApplicationListFilter(*found, GetIdentifier(), kEditorRole) : ApplicationList();
}

std::optional<Utilities::ApplicationRef> AbstractType::GetEditor() const
{
    return InheritedSetting<Utilities::ApplicationRef>(GetImpl(), kSettingEditor, GetImpl(),
                                                       OwnApplication(&TypeSettings::editor, GetIdentifier(),
                                                                      kEditorRole));
}

// No cache is reset here, because the description and the icon are built from GetApplication and
// not from the editor.
void AbstractType::SetEditor(const Utilities::ApplicationRef& value) const
{
    StoreUserApplication(GetImpl(), GetImpl().Settings().editor, kSettingEditor, value);
}

// ---- LazyType ----

LazyType::LazyType(std::string identifier)
    : mIdentifier(std::move(identifier)), mSlot(std::make_shared<std::optional<AbstractType>>())
{
}

// Starts out resolved and without an identifier of its own; GetIdentifier then asks the type.
LazyType::LazyType(const AbstractType& type) : mSlot(std::make_shared<std::optional<AbstractType>>(type)) {}

// Looks the type up on first use and keeps it in the slot. The returned reference points into that
// slot, so it must not be held across a Reset.
const AbstractType& LazyType::Resolve() const
{
    if (!*mSlot) {
        if (!mIdentifier) AssertionFailed("mIdentifier", __func__, __FILE__, __LINE__);
        AbstractType resolved = AbstractType::Registry::GetType(*mIdentifier);
        *mSlot = std::move(resolved);
    }
    return **mSlot;
}

// Returns a copy of the handle, which stays usable after a Reset, unlike what operator* and
// operator-> give.
AbstractType LazyType::GetType() const
{
    return Resolve();
}

const AbstractType& LazyType::operator*() const
{
    return Resolve();
}

const AbstractType* LazyType::operator->() const
{
    return &Resolve();
}

// Prefers the stored identifier, so asking for it or comparing two LazyTypes by it needs no
// registry lookup.
std::string LazyType::GetIdentifier() const
{
    return mIdentifier ? *mIdentifier : Resolve().GetIdentifier();
}

bool LazyType::operator==(const LazyType& other) const
{
    return GetIdentifier() == other.GetIdentifier();
}

// The next use looks the type up again by identifier. A LazyType made from an AbstractType has
// none, so resolving it after this ends in the assertion.
void LazyType::Reset() const
{
    mSlot->reset();
}
