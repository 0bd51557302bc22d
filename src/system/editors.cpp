#include "system/editors.h"

#include "core/mcf_object.h"
#include "core/text_conversion.h"
#include "platform/value.h"
#include "system/application_lookup.h"
#include "system/applications_processes.h"

#include <optional>

namespace Utilities {

namespace {

struct BuiltList {
    EditorList editors;
    bool built = false;
};

// The installed editors of the key. The whole array is read into a list of
// its own, so a failure part way leaves no half list behind to be added to
// again on the next call.
EditorList ReadEditors(const char* key)
{
    platform::Bundle* bundle = ownBundleWithInfoKey(key);
    const platform::DictionaryRef info = bundle ? bundle->infoDictionary() : nullptr;
    const MCFObject<platform::Array> array(info ? info->find(key).get() : nullptr, false);
    EditorList editors;
    for (size_t index = 0; index < array->size(); ++index) {
        const MCFObject<platform::Dictionary> element(array->at(index).get(), false);
        const MCFObject<platform::String> name(element->find("Name").get(), false);
        const MCFObject<platform::String> signature(element->find("Signature").get(), false);
        const OSType creator = FourCharCodeFromString(signature->utf8());
        // Desktop entries of other programs carry no creator code and show a
        // translated name: their desktop-file id finds them.
        std::optional<std::string> identifier;
        if (auto text = boost::dynamic_pointer_cast<const platform::String>(element->find("BundleIdentifier"))) {
            identifier = text->utf8();
        }
        if (auto application = FindApplication(creator, identifier, name->utf8())) {
            editors.emplace_back(name->utf8(), *application);
        }
    }
    return editors;
}

const EditorList& Editors(BuiltList& list, const char* key)
{
    if (!list.built) {
        list.editors = ReadEditors(key);
        list.built = true;
    }
    return list.editors;
}

bool Lists(const EditorList& editors, const ApplicationRef& application)
{
    for (const auto& [name, editor] : editors) {
        if (editor.IsSameApplication(application)) return true;
    }
    return false;
}

}  // namespace

const EditorList& textEditors()
{
    static BuiltList list;
    return Editors(list, kTextEditorsKey);
}

const EditorList& imageEditors()
{
    static BuiltList list;
    return Editors(list, kImageEditorsKey);
}

bool isListedEditor(const ApplicationRef& application)
{
    return Lists(textEditors(), application) || Lists(imageEditors(), application);
}

}  // namespace Utilities
