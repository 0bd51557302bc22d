/*
 * Turns a file name into a data type and answers one question about that type. The text, action
 * and media questions go through one template, which makes the lookup, puts the question and holds
 * the answer to give when either throws. The binary question takes another path for names of up to
 * 255 bytes, which it passes on as a length-prefixed copy.
 */
#include "engine/files/name_file_types.h"

#include "core/exception_logging.h"
#include "types/standard_types.h"
#include "types/type_name_queries.h"

namespace {

template <class Answer, class Question>
Answer Ask(const std::string& name, Answer fallback, const Question& question)
{
    // Lookup and question share the try, so a throw from either is logged and gives the fallback.
    try {
        return question(AbstractType::TypeForFileName(name, StandardTypes::Data()));
    } catch (...) {
        LogCurrentException();
        return fallback;
    }
}

}  // namespace

bool IsTextName(const std::string& name)
{
    return Ask(name, false, [](const AbstractType& type) { return type.ConformsTo(*StandardTypes::Text()); });
}

AbstractType::ETransferAction TransferActionOfName(const std::string& name)
{
    return Ask(name, AbstractType::transferAction_Save, [](const AbstractType& type) { return type.GetTransferAction(); });
}

std::string MediaKindOfName(const std::string& name)
{
    return Ask(name, std::string("public.data"), [](const AbstractType& type) {
        // The first kind that conforms wins, in the order audio, video, image.
        for (const LazyType* media : {&StandardTypes::Audio(), &StandardTypes::Video(), &StandardTypes::Image()}) {
            if (type.ConformsTo(**media)) return media->GetIdentifier();
        }
        return StandardTypes::Data().GetIdentifier();
    });
}

bool NameTransfersInBinary(const std::string& name, bool& binHex)
{
    // Names longer than a length byte holds are taken whole all the same.
    std::basic_string<unsigned char> pascal(1, static_cast<unsigned char>(std::min<size_t>(name.size(), 255)));
    // The first byte is the length: a 300-byte name gives 255 here, and the size test below then
    // leaves this cut copy unused.
    pascal.append(name.begin(), name.begin() + pascal[0]);
    bool binary = true;
    binHex = false;
    if (name.size() <= 255) {
        TypeInfoForPascalName(pascal.c_str(), binary, binHex);
        return binary;
    }
    // If the lookup throws, the answer is true and binHex keeps the false set above.
    return Ask(name, true, [&binHex](const AbstractType& type) {
        binHex = type.ConformsTo(*StandardTypes::BinHex());
        return type.GetTransferMode() == TransferModeBinary;
    });
}
