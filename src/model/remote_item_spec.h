// The address of one item on a server: which server (protocol, host, port,
// user name, password, security options) and which item on it (its path),
// with the facts known about the item and the split of the path into the
// parent folder's path and the item's name. Shortcuts, recent connections,
// transfer windows and drag and drop hold their locations this way.
//
// Use: build a spec from its parts, from address text (FromURL, or the
// constructor from text), from a sized-text stream, or from a parent folder
// and a child name; then treat it as a value held by RemoteItemSpecConstPtr.
// Only its security options and its info can be replaced afterwards.
#pragma once

#include "core/error.h"
#include "core/text_encoding.h"
#include "model/remote_item_info.h"
#include "model/required_ptr.h"
#include "model/security_options.h"
#include "model/sized_text.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class IProtocol;
class RemoteItemSpec;

using RemoteItemSpecPtr = boost::shared_ptr<RemoteItemSpec>;
using RemoteItemSpecConstPtr = boost::shared_ptr<const RemoteItemSpec>;

// The part of an address that an address error blames.
enum URLPart : uint32_t {
    part_Protocol = 0,  // the scheme or its security options
    part_Hostname = 1,
    part_Address = 2,  // a numeric host address
    part_Port = 3,
    part_Username = 4,
    part_Password = 5,
    part_Path = 6,
    part_URL = 7,  // the address as a whole
};

class RemoteItemSpec : public boost::enable_shared_from_this<RemoteItemSpec> {
public:
    // Why an address text cannot become a spec; the ten errors the program
    // reports are in url_parse_errors.h.
    class URLParseError : public Error {
    public:
        URLParseError(const std::string& message, const std::string& explanation, URLPart part);
        URLPart GetPart() const { return mPart; }

    private:
        URLPart mPart;
    };

    // Plain options, empty texts, no password: only a target that a parse or
    // a stream read fills at once.
    RemoteItemSpec();
    // From parts. The protocol becomes the one the options make of it (FTP
    // with TLS options is FTPS); then the protocol, options and host are
    // validated and the path is split. Throws URLParseError, or
    // std::runtime_error when the options cannot serve the protocol.
    RemoteItemSpec(const IProtocol& protocol, const std::string& host, uint16_t port, const std::string& user,
                   const std::optional<std::string>& password, const std::string& path,
                   SecurityOptionsOptionalPtr options);
    // From address text; throws the URLParseError of the parse.
    RemoteItemSpec(const std::string& url, Utilities::TextEncodingList encodings, SecurityOptionsOptionalPtr options,
                   std::vector<const IProtocol*> protocols);
    // From the stream form that Write writes.
    explicit RemoteItemSpec(SizedTextReader& reader);
    // The item called name inside the folder that parent names; joins the
    // paths (VMS ones included) and does not validate.
    RemoteItemSpec(const RemoteItemSpecConstPtr& parent, const std::string& name);
    // A deep copy: its own options and info.
    RemoteItemSpec(const RemoteItemSpec& other);
    // Copies the fields but shares the other's options and info objects.
    RemoteItemSpec& operator=(const RemoteItemSpec& other);

    // ---- Address text ----

    // A spec parsed from text, or empty when the text is not an address.
    // protocols is [FTP, FTPS, SFTP] or empty for file-transfer addresses,
    // [HTTP, HTTPS] for web addresses; options, when given, upgrade the
    // address's own (a plain ftp address with TLS options is FTPS).
    static RemoteItemSpecPtr FromURL(const std::string& url, Utilities::TextEncodingList encodings,
                                     SecurityOptionsOptionalPtr options, std::vector<const IProtocol*> protocols);
    // Fills this spec from text; the error when it is not an address.
    std::optional<URLParseError> ParseURL(const std::string& url, Utilities::TextEncodingList encodings,
                                          SecurityOptionsOptionalPtr upgrade, std::vector<const IProtocol*> protocols);
    // ParseURL, throwing its error.
    void FromURLOrThrow(const std::string& url, Utilities::TextEncodingList encodings,
                        SecurityOptionsOptionalPtr options, std::vector<const IProtocol*> protocols);

    // The syntax check and split of the text, before decoding: outputs keep
    // what was passed in for parts the address lacks, and hold whatever the
    // parse wrote when it fails.
    static std::optional<URLParseError> TryParseURL(const std::string& url, std::vector<const IProtocol*> protocols,
                                                    std::string& scheme, std::string& user,
                                                    std::optional<std::string>& password, std::string& host,
                                                    std::string& portText, std::string& path,
                                                    SecurityOptionsPtr& options);

    // The address text of the parts, in the encoding (throws
    // Utilities::TextEncodingError when user, password or path cannot be
    // written in it). Without includePassword a password is left out, and the
    // text ("user:@") reads back as having none, never as an empty one.
    static std::string MakeURLString(Utilities::TextEncoding encoding, const IProtocol& protocol,
                                     const std::string& host, uint16_t port, const std::string& user,
                                     const std::optional<std::string>& password, const std::string& path,
                                     Utilities::required_ptr<const SecurityOptions> options, bool includePassword,
                                     bool angleBrackets, bool dropTrailingSlash);
    std::string GetURLString(Utilities::TextEncoding encoding, bool includePassword, bool angleBrackets) const;

    // The stream form: the info, then the address text in UTF-8 with the
    // password.
    static SizedTextWriter& Write(SizedTextWriter& writer, const RemoteItemSpec& spec);

    // ---- Parts ----

    const IProtocol* GetProtocol() const { return mProtocol; }
    SecurityOptionsPtr GetSecurityOptions() const { return mSecurityOptions.get_shared(); }
    const std::string& GetUser() const { return mUser; }
    std::optional<std::string> GetPassword() const { return mPassword; }
    const std::string& GetHost() const { return mHost; }
    uint16_t GetPort() const { return mPort; }
    // Decoded, in the server's form: empty for the login folder, "/..." for
    // an absolute path, or a VMS file specification.
    const std::string& GetPath() const { return mPath; }
    // The last component of the path.
    std::string GetName() const { return mName; }
    // The parent folder's path with its trailing separator; none for a root.
    const std::optional<std::string>& GetParentPath() const { return mParentPath; }
    bool IsVMSPath() const { return mVMSPath; }

    Utilities::required_ptr<const RemoteItemInfo> GetInfo() const { return mInfo; }
    // For listings that fill in the item's facts in place.
    boost::shared_ptr<RemoteItemInfo> GetInfoPtr() const { return mInfo.get_shared(); }

    // The protocol becomes the one the new options make of it; when that
    // throws, nothing changes. The options object is shared, not copied.
    void SetSecurityOptions(SecurityOptionsPtr options);
    // Shares the info object and gives it this spec's name.
    void SetInfo(boost::shared_ptr<RemoteItemInfo> info);

    // ---- Derived specs ----

    // The folder that holds this item (marked as a folder, sharing nothing
    // with this spec); empty for a root.
    RemoteItemSpecPtr GetParent() const;
    // The login folder of the same server, sharing this spec's options.
    RemoteItemSpecPtr MakeServerSpec() const;

    // ---- Comparisons ----

    // Host and user (exact bytes), port, protocol, authentication and
    // protection, and the paths without trailing "/". The password, the info
    // and the derived fields do not count.
    bool operator==(const RemoteItemSpec& other) const;
    bool operator!=(const RemoteItemSpec& other) const { return !(*this == other); }
    // Whether other lies inside this folder, at any depth (never itself).
    bool IsAncestorOf(Utilities::required_ptr<const RemoteItemSpec> other) const;
    // Plain FTP (not FTPS) with no user name or the user "anonymous".
    bool IsAnonymousFTP() const;

    // ---- Validation ----

    // Throws the error of the protocol, options and host, if any.
    void ValidateComponents() const;
    // Validates protocol, options and host; when they pass, splits the path.
    std::optional<URLParseError> ValidateHostAndSplitPath();

private:
    friend bool ConvertVMSPath(RemoteItemSpec& spec, const std::string& text);

    void Normalize();
    // Derives parent path, name and the VMS flag from the path; may mark the
    // info as a folder.
    void SplitPath();
    void UpdateInfoName();

    Utilities::required_ptr<SecurityOptions> mSecurityOptions;
    const IProtocol* mProtocol;
    std::string mUser;
    std::optional<std::string> mPassword;
    std::string mHost;
    uint16_t mPort = 0;
    std::string mPath;
    Utilities::required_ptr<RemoteItemInfo> mInfo;
    std::optional<std::string> mParentPath;
    std::string mName;
    bool mVMSPath = false;
};

// The error the protocol, options and host of an address deserve, if any:
// the protocol error unless the options are allowed for a known protocol,
// else the host's error. User, password and path are taken as they are.
std::optional<RemoteItemSpec::URLParseError> FindRemoteItemPartError(const IProtocol& protocol, const std::string& user,
                                                                     const std::optional<std::string>& password,
                                                                     const std::string& host, const std::string& path,
                                                                     const SecurityOptions& options);
std::optional<RemoteItemSpec::URLParseError> ValidateProtocolAndSecurity(const IProtocol& protocol,
                                                                         const SecurityOptions& options);
// Plain FTP hosts may hold spaces and commas inside labels; every other
// protocol's hosts must be strict host names. A host of digits and dots only
// that fails is a bad address, anything else a bad host name.
std::optional<RemoteItemSpec::URLParseError> ValidateHost(const IProtocol& protocol, const std::string& host);

// Sets the spec's parent path and name (and may mark its info as a folder)
// when the text is a VMS file specification such as DISK:[DIR.SUB]FILE.TXT;3.
bool ConvertVMSPath(RemoteItemSpec& spec, const std::string& text);
