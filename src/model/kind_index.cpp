#include "model/kind_index.h"

#include "core/exception_logging.h"
#include "model/interned_string_table.h"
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
