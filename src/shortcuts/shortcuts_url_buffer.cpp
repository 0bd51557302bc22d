#include "shortcuts/shortcuts_url_buffer.h"

#include "core/assertion.h"
#include "core/error.h"
#include "core/throw_with_backtrace.h"
#include "model/item_access_spec.h"
#include "model/protocol.h"
#include "model/security_options.h"
#include "system/fork_io_handles.h"
#include "types/abstract_type.h"
#include "types/transfer_mode.h"
#include "webmap/webview_mappings_controller.h"

#include <boost/assert.hpp>

#include <cstring>
#include <string>

namespace Deprecated {

namespace {

constexpr long kInitialSize = 512;
// What the handle grows by beyond the record that does not fit.
constexpr long kGrowth = 16368;

void SizeHandle(Handle buffer, long size)
{
    if (const OSErr result = setHandleSizeRelocating(buffer, size)) ThrowWithBacktrace(OSError(result));
}

// The command word of the item: folders, items known not to be files, and
// files by the transfer mode of their name's type.
const char* CommandWord(const RemoteItemSpec& location)
{
    const RemoteItemInfo& info = *location.GetInfo();
    if (info.IsFolder() == true) return "DIR ";
    if (info.IsFile() == false) return "FCH ";
    const AbstractType type = AbstractType::TypeForFileName(location.GetName(), LazyType("public.data"));
    return type.GetTransferMode() == TransferModeText ? "TXT " : "GET ";
}

const char* ProtectionWord(SecurityOptions::ProtectionType protection)
{
    switch (protection) {
    case SecurityOptions::prot_Clear: return "CLEAR";
    case SecurityOptions::prot_Safe: return "INTEGRITY";
    case SecurityOptions::prot_Confidential: return "ENCRYPTION";
    case SecurityOptions::prot_Private: return "BOTH";
    default: break;
    }
    AssertionFailed("false", __func__, __FILE__, __LINE__);
}

// The "AUTH" line of a Kerberos V4 or GSSAPI connection; empty for others.
std::string SecurityLine(const SecurityOptions& options)
{
    const char* mechanism = nullptr;
    switch (options.GetAuthType()) {
    case SecurityOptions::auth_KerberosV4: mechanism = "KRB4 "; break;
    case SecurityOptions::auth_GSSAPI: mechanism = "GSSAPI "; break;
    default: return {};
    }
    return std::string("\rAUTH ") + mechanism + ProtectionWord(options.GetProtectionType());
}

std::string Record(const Shortcut& shortcut, bool first, bool withCommands, EIncludeBrackets brackets,
                   Utilities::TextEncoding encoding, bool securityLines, bool webAddresses)
{
    const RemoteItemSpecConstPtr own = shortcut.GetConstItemAccessSpec()->GetRemoteItemSpec();
    BOOST_ASSERT(own);
    RemoteItemSpecConstPtr location = own;
    if (webAddresses) {
        if (RemoteItemSpecPtr web = GetWebViewMappingsController()->TranslateToWeb(own)) location = web;
    }
    std::string record = first ? "" : "\r";
    if (withCommands) record += CommandWord(*location);
    record += location->GetURLString(encoding, false, brackets != includeBrackets_None);
    const IProtocol* protocol = location->GetProtocol();
    if (securityLines && protocol && (*protocol == IProtocol::FTP || *protocol == IProtocol::FTPS)) {
        if (const SecurityOptionsPtr options = own->GetSecurityOptions()) record += SecurityLine(*options);
    }
    return record;
}

}  // namespace

void ShortcutsToURLBuffer(const std::vector<ShortcutPtr>& shortcuts, bool withCommands, EIncludeBrackets brackets,
                          Utilities::TextEncoding encoding, bool securityLines, bool webAddresses, Handle buffer)
{
    BOOST_ASSERT(buffer);
    SizeHandle(buffer, kInitialSize);
    long capacity = kInitialSize;
    long written = 0;
    for (const ShortcutPtr& shortcut : shortcuts) {
        BOOST_ASSERT(shortcut);
        const std::string record =
            Record(*shortcut, written == 0, withCommands, brackets, encoding, securityLines, webAddresses);
        const long length = long(record.size());
        if (written + length > capacity) {
            capacity = written + length + kGrowth;
            SizeHandle(buffer, capacity);
        }
        std::memcpy(*buffer + written, record.data(), record.size());
        written += length;
    }
    SizeHandle(buffer, written);
}

}  // namespace Deprecated
