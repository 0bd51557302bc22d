/*
 * Sets up the engine, tears down its streams and shapes the failures it reports. Preferences are
 * copied at construction, whereas the data connection error mapping reads its preference at each
 * call. A failure worded here sets mOwnMessage, which ftp_server_message checks before handing out
 * text.
 */
#include "protocol/ftp/ftp.h"

#include "core/interned_string_table.h"
#include "prefs/preferences_table.h"
#include "protocol/ftp/listing_parser.h"
#include "transport/line_stream.h"

#include "core/localized_string.h"
#include "core/transcript.h"

#include <boost/format.hpp>

#include <new>

FTP::FTP()
{
    mServerToServerAllowed = true;
    mUsePassive = PreferPassiveMode.Get();
    mUseEPSV = PreferEpsv.Get();
    mUnixListingOption = UnixListDashAL.Get();
    // The callbacks capture this, so the parser must not outlive the engine; a failed allocation
    // leaves the pointer null.
    mListingParser.reset(new (std::nothrow) ListingParser(
        OwnerAndGroupNameTable(), [this] { return GetServerType(); }, [this](int type) { SetServerType(type); },
        [this] { return ServerTypeKnown(); }, [this](bool tentative) { SetServerTypeTentative(tentative); }));
}

FTP::~FTP()
{
    DeleteStreams();
}

void FTP::DeleteStreams()
{
    mControl.reset();
    mListing.reset();
    // Released through Dispose, not delete; clearing the pointer keeps a repeated DeleteStreams
    // from disposing twice.
    if (mFileData) mFileData->Dispose();
    mFileData = nullptr;
}

void FTP::StreamWakeCallback(CStream*, void* context)
{
    static_cast<FTP*>(context)->WakeNow();
}

void FTP::StreamCancelWakeCallback(CStream*, void* context)
{
    static_cast<FTP*>(context)->CancelWake();
}

DomainError FTP::NameTooLong(const std::string& name)
{
    const std::string text =
        (boost::format(LocalizedString("The name \"%1%...\" is %2% bytes long, longer than can be handled",
                                       "FTP: a name refused for its length; %1% its first bytes, %2% its length")) %
         name.substr(0, 100) % name.size())
            .str();
    tprintf("%s\n", text.c_str());
    SetMessage(text.c_str());
    // Without this flag, a last reply code such as 226 would make ftp_server_message return an
    // empty string.
    mOwnMessage = true;
    return ftp_errors::kCommandRefused;
}

std::string FTP::ftp_server_message()
{
    if (mReplyCode >= 100 && mReplyCode <= 299 && !mOwnMessage) return {};
    return mServerMessage;
}

// With passive preferred, kFailedInActiveMode becomes kFailedInActiveModeNotPreferred; otherwise
// kPassiveFailedPassivePreferred becomes kPassiveFailedActivePreferred. Other errors pass
// unchanged.
DomainError AdjustDataConnectionError(DomainError error)
{
    using namespace ftp_errors;
    const bool passivePreferred = PreferPassiveMode.Get();
    if (error == kPassiveFailedPassivePreferred)
        return passivePreferred ? error : kPassiveFailedActivePreferred;
    if (error == kFailedInActiveMode) return passivePreferred ? kFailedInActiveModeNotPreferred : error;
    return error;
}
