#include "types/type_name_queries.h"

#include "core/exception_logging.h"
#include "core/interned_string_table.h"
#include "types/abstract_type.h"
#include "types/standard_types.h"

#include <string>

namespace {

// "REPORT.TXT;3" is looked up as "REPORT.TXT": a ';' followed by digits
// only, at the end, is a file version, not part of the name.
std::string WithoutVersionSuffix(std::string name)
{
    size_t digitsStart = name.size();
    while (digitsStart > 0 && name[digitsStart - 1] >= '0' && name[digitsStart - 1] <= '9') --digitsStart;
    if (name.size() >= 2 && digitsStart < name.size() && digitsStart > 0 && name[digitsStart - 1] == ';') {
        name.resize(digitsStart - 1);
    }
    return name;
}

}  // namespace

bool TypeInfoForPascalName(const unsigned char* name, bool& binary, bool& binHex)
{
    try {
        const std::string text(reinterpret_cast<const char*>(name) + 1, name[0]);
        const AbstractType type = AbstractType::TypeForFileName(text, StandardTypes::Data());
        binary = type.GetTransferMode() == TransferModeBinary;
        binHex = type.ConformsTo(*StandardTypes::BinHex());
        return true;
    } catch (...) {
        LogCurrentException();
        return false;
    }
}

bool KindIndexForFileName(const char* name, uint64_t& index, bool folder)
{
    try {
        const std::string lookedUp = WithoutVersionSuffix(name);
        const AbstractType type = AbstractType::TypeForFileName(
            lookedUp, folder ? StandardTypes::Directory() : StandardTypes::Data());
        index = KindTextTable().Intern(type.GetDescription());
    } catch (...) {
        LogCurrentException();
    }
    return true;
}

std::optional<Utilities::ApplicationRef> OpenApplicationForFileName(const std::string& name)
{
    const AbstractType type = AbstractType::TypeForFileName(name, StandardTypes::Data());
    if (type.GetTransferAction() != AbstractType::transferAction_SaveAndOpen) return std::nullopt;
    return type.GetApplication();
}
