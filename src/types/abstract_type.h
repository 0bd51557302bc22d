// File types. A type is named by a uniform type identifier ("public.text",
// "com.apple.binhex-archive"); its record holds what the type declares (super
// types, extensions, Finder file types) and the settings every download and
// upload consults. The registry hands out one record per identifier for the
// whole run, so a setting changed through one handle is seen through all.
//
// Use: the lookups TypeForFileName, TypeForExtension, TypeForLocalFile and
// TypeForFileType within a base type (public.data for files, public.directory
// for folders); the standard types through the LazyType constants of
// types/standard_types.h; then ConformsTo, the getters and the setters.
#pragma once

#include "system/application_ref.h"
#include "system/icon.h"
#include "types/transfer_mode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Utilities {
class FileRef;
}

class LazyType;

// A four-character Finder file type, first character in the top byte; 0 and
// '????' both stand for none.
using FileType = uint32_t;

// Applications offered for a type, each with the label its menus show.
using ApplicationList = std::vector<std::pair<std::string, Utilities::ApplicationRef>>;

class AbstractType {
public:
    class Impl;
    class Registry;

    enum ETransferAction : int32_t {
        transferAction_Save = 1,
        transferAction_SaveAndOpen = 2,
        transferAction_Edit = 3,
    };

    // The registry's record for the identifier.
    explicit AbstractType(const std::string& identifier);
    // A handle on a record (the registry and its sources make them).
    explicit AbstractType(std::shared_ptr<Impl> record);

    // ---- Lookups: never fail, an unknown extension or file type gets a
    // type the program makes for it ----
    static AbstractType TypeForExtension(const std::string& extension, const LazyType& base);
    static AbstractType TypeForFileName(const std::string& name, const LazyType& base);
    static AbstractType TypeForLocalFile(const Utilities::FileRef& file, const LazyType& base);
    static AbstractType TypeForFileType(FileType fileType, const LazyType& base);

    // ---- Identity and conformance ----
    std::string GetIdentifier() const;
    bool operator==(const AbstractType& other) const;
    bool operator!=(const AbstractType& other) const { return !(*this == other); }
    bool operator<(const AbstractType& other) const;
    bool Equals(const LazyType& type) const;
    bool ConformsTo(const AbstractType& type) const;
    bool IsDeclared() const;
    // "dyn." (the system's) or "com.ludralabs.Ludra.dyn." (the program's).
    bool IsDynamicType() const;
    // The type and its super types, depth first in pre-order, for which the
    // predicate holds (a type reached along two paths comes twice).
    std::vector<AbstractType> GetSuperTypesMatching(const std::function<bool(const AbstractType&)>& predicate) const;

    // ---- Declaration ----
    std::string GetExtension() const;
    FileType GetFileType() const;
    // The kind text and the icon, computed once per record.
    std::string GetDescription() const;
    Utilities::Icon GetIcon() const;

    // ---- Settings: inherited from the super types, depth first, except the
    // transfer action; each setter stores the user's value and saves ----
    bool GetAutoDecode() const;
    void SetAutoDecode(bool value) const;
    bool GetAppendOutgoingExtension() const;
    void SetAppendOutgoingExtension(bool value) const;
    ETransferAction GetTransferAction() const;
    void SetTransferAction(ETransferAction value) const;
    TransferMode GetTransferMode() const;
    void SetTransferMode(const TransferMode& value) const;
    AbstractType GetOutgoingType() const;
    ApplicationList GetApplications() const;
    std::optional<Utilities::ApplicationRef> GetApplication() const;
    void SetApplication(const Utilities::ApplicationRef& value) const;
    ApplicationList GetEditors() const;
    std::optional<Utilities::ApplicationRef> GetEditor() const;
    void SetEditor(const Utilities::ApplicationRef& value) const;

    // ---- Editors shared by a selection (the types may repeat) ----
    // The editors every type offers, matched by name without regard to
    // case; each pair as the type whose identifier sorts last offers it.
    static ApplicationList GetCommonEditors(const std::vector<AbstractType>& types);
    // The first type's editor when every type has that same editor (the
    // same file), else none.
    static std::optional<Utilities::ApplicationRef> GetCommonEditor(const std::vector<AbstractType>& types);

    // The record itself, for the registry and its sources.
    Impl& GetImpl() const;
    const std::shared_ptr<Impl>& GetImplPtr() const { return mImpl; }

private:
    std::shared_ptr<Impl> mImpl;
};

// A type named by identifier and resolved through the registry on first use.
// Copies share one slot, so one resolution serves them all.
class LazyType {
public:
    explicit LazyType(std::string identifier);
    // Already resolved, with no identifier of its own.
    explicit LazyType(const AbstractType& type);

    AbstractType GetType() const;
    const AbstractType& operator*() const;
    const AbstractType* operator->() const;
    // The held identifier (without resolving), else the record's.
    std::string GetIdentifier() const;
    bool operator==(const LazyType& other) const;
    bool operator!=(const LazyType& other) const { return !(*this == other); }
    // Empties the shared slot: every copy resolves again on its next use.
    void Reset() const;

private:
    const AbstractType& Resolve() const;

    std::optional<std::string> mIdentifier;
    std::shared_ptr<std::optional<AbstractType>> mSlot;
};
