#include "shortcuts/shortcut.h"

#include "core/text_encoding.h"
#include "model/remote_item_spec.h"
#include "model/shortcut_services.h"

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>

namespace {

std::string ProposedName(const ItemAccessSpec& spec)
{
    const RemoteItemSpecConstPtr location = spec.GetRemoteItemSpec();
    BOOST_ASSERT(location);
    std::string name = location->GetName();
    return name.empty() ? location->GetHost() : name;
}

}  // namespace

Shortcut::Shortcut(std::string name, Utilities::required_ptr<ItemAccessSpec> spec, std::string id)
    : mName(std::move(name)), mSpec(std::move(spec)), mID(std::move(id))
{
}

Shortcut::Shortcut(Utilities::required_ptr<ItemAccessSpec> spec, std::string id)
    : mName(ProposedName(*spec)), mSpec(std::move(spec)), mID(std::move(id))
{
}

Shortcut::Shortcut(SizedTextReader& reader)
    : mSpec(boost::make_shared<ItemAccessSpec>(reader)), mID(NewShortcutID())
{
    reader.ReadString(mName);
}

SizedTextWriter& WriteShortcut(SizedTextWriter& writer, const Shortcut& shortcut)
{
    shortcut.GetConstItemAccessSpec()->Write(writer);
    return writer.WriteString(shortcut.GetName());
}

SizedTextWriter& WriteShortcutWithoutPassword(SizedTextWriter& writer, const Shortcut& shortcut)
{
    const auto spec = shortcut.GetConstItemAccessSpec();
    const RemoteItemSpecConstPtr location = spec->GetRemoteItemSpec();
    location->GetInfo()->Write(writer);
    writer.WriteString(location->GetURLString(Utilities::encodingUTF8, false, false));
    spec->GetSessionOptions().Write(writer);
    return writer.WriteString(shortcut.GetName());
}

bool ShortcutIDsEqual(const Shortcut& first, const Shortcut& second)
{
    return first.GetID() == second.GetID();
}

bool ShortcutLessByID(const ShortcutConstPtr& first, const ShortcutConstPtr& second)
{
    BOOST_ASSERT(first && second);
    // std::string compares as unsigned bytes, a proper prefix first.
    return first->GetID().compare(second->GetID()) < 0;
}
