// curl as the known-good client that the harness's own tests check servers
// with: FTP, FTPS (explicit and implicit; curl resumes the control
// connection's TLS session on data connections), SFTP and SOCKS.
#pragma once

#include "peers/ftp_peer_server.h"
#include "peers/run_tool.h"

#include <string>
#include <vector>

namespace test_peers {

// Logins for the server and for a proxy (a SOCKS 5 gateway); empty: none.
struct CurlLogins {
    std::string user;
    std::string password;
    std::string proxyUser;
    std::string proxyPassword;
};

// Runs curl with the arguments; logins go in a private configuration file,
// never on the command line. Fails fast (20 s at most).
ToolResult RunCurl(const std::vector<std::string>& arguments, const CurlLogins& logins = {});
ToolResult RunCurl(const std::vector<std::string>& arguments, const std::string& user, const std::string& password);

// The URL of path on the server ("ftps://" for implicit TLS) and, for
// explicit TLS, the options that demand AUTH TLS; with TLS, the server's
// certificate is the one trusted.
std::vector<std::string> CurlFtpArguments(const FtpPeerServer& server, const std::string& path);

}  // namespace test_peers
