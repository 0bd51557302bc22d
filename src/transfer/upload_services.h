// What uploads ask of the file-type library above transfer data, declared
// here so that the format choice and the walk call it plainly: a local
// file's type, the type it is sent as, conformance between types, and the
// extension settings that shape the name on the server. Types are named by
// their uniform type identifiers.
//
// Unless a test installs a fake through the same call, the file types
// themselves answer (types/abstract_type.h).
#pragma once

#include "system/file_ref.h"

#include <memory>
#include <string>

inline constexpr const char* kResourcePreservingType = "com.ludralabs.resource-preserving";

class UploadFileTypes {
public:
    virtual ~UploadFileTypes() = default;
    // The type of a local file (aliases resolved); "public.data" when none is known.
    virtual std::string TypeForLocalFile(const Utilities::FileRef& file) = 0;
    // The type a file of the type is sent as, by the type settings.
    virtual std::string GetOutgoingType(const std::string& type) = 0;
    virtual bool ConformsTo(const std::string& type, const std::string& base) = 0;
    // Whether the type's extension is added to names sent as the type.
    virtual bool GetAppendOutgoingExtension(const std::string& type) = 0;
    // The type's first file-name extension; empty when it has none.
    virtual std::string GetExtension(const std::string& type) = 0;
};

// nullptr restores the quiet default.
void InstallUploadFileTypes(std::shared_ptr<UploadFileTypes> types);
UploadFileTypes& CurrentUploadFileTypes();
