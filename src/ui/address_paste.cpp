/*
 * Turns the clipboard's text into an access spec for the address it holds, or a null pointer if
 * there is none. The text loses its outer newlines, is escaped and then goes through the web view
 * mappings. The resulting location is copied, given a kind if it has none, and paired with default
 * session options.
 */
#include "ui/address_paste.h"

#include "core/text_encoding.h"
#include "model/address_text.h"
#include "model/remote_item_info.h"
#include "model/remote_item_spec.h"
#include "system/application_lookup.h"
#include "system/name_extensions.h"
#include "webmap/webview_mappings_controller.h"

#include <QClipboard>
#include <QGuiApplication>

#include <boost/make_shared.hpp>

namespace {

bool IsNewline(QChar character)
{
    switch (character.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
    }
}

// Newlines at either end go; other blanks stay.
QString WithoutEndNewlines(QString text)
{
    while (!text.isEmpty() && IsNewline(text.back())) text.chop(1);
    qsizetype first = 0;
    while (first < text.size() && IsNewline(text[first])) ++first;
    return text.mid(first);
}

// Changes only a location whose info says neither folder nor file, so a kind found by the
// translation stands.
void SettleKind(RemoteItemSpec& location)
{
    const auto info = location.GetInfo();
    const bool neither = static_cast<bool>(!info->IsFolder()) && static_cast<bool>(!info->IsFile());
    if (!neither) return;
    // The info is copied and then replaced as a whole, so other holders of the old one see no
    // change.
    auto settled = boost::make_shared<RemoteItemInfo>(*info);
    const std::string extension = Utilities::GetNameExtension(location.GetName());
    // A file needs a parent, an extension and an application that opens it; everything else
    // becomes a folder.
    const bool file = location.GetParent() && !extension.empty() &&
                      Utilities::ApplicationForInfo(0, 0, extension, Utilities::kLSRolesAll).has_value();
    if (file) {
        settled->SetIsFile(true);
    } else {
        settled->SetIsFolder(true);
    }
    location.SetInfo(settled);
}

}  // namespace

ItemAccessSpecPtr AccessSpecFromPastedAddress()
{
    const QString text = WithoutEndNewlines(QGuiApplication::clipboard()->text());
    if (text.isEmpty()) return ItemAccessSpecPtr();
    const RemoteItemSpecConstPtr translated = GetWebViewMappingsController()->TranslateEnteredURL(
        EscapeTypedAddress(text.toUtf8().toStdString()), Utilities::TextEncodingList(Utilities::encodingUTF8));
    if (!translated) return ItemAccessSpecPtr();
    auto location = boost::make_shared<RemoteItemSpec>(*translated);
    SettleKind(*location);
    return boost::make_shared<ItemAccessSpec>(location, SessionOptions());
}
