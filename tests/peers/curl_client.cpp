/*
 * Runs curl for the harness's tests and builds the arguments that fit a given FTP server. Both
 * RunCurl overloads end in the one taking CurlLogins, which writes any logins to a configuration
 * file and passes the rest to RunTool. CurlFtpArguments only makes words; the caller adds them to
 * its own arguments.
 */
#include "peers/curl_client.h"

#include "support/test_home.h"

#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace test_peers {

namespace {

constexpr const char* kCurl = "/usr/bin/curl";

// Inside double quotes curl's configuration format treats the backslash as an escape, so quotes
// and backslashes get one in front: a"b becomes "a\"b".
std::string ConfigQuoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

ToolResult RunCurl(const std::vector<std::string>& arguments, const std::string& user, const std::string& password)
{
    return RunCurl(arguments, CurlLogins{user, password, "", ""});
}

ToolResult RunCurl(const std::vector<std::string>& arguments, const CurlLogins& logins)
{
    if (::access(kCurl, X_OK) != 0) {
        return {-1, "curl is not installed: run scripts/install-deps (apt-get install curl)"};
    }
    std::vector<std::string> command = {kCurl, "--silent", "--show-error", "--max-time", "20"};
    if (!logins.user.empty() || !logins.proxyUser.empty()) {
        // The counter gives each call with a login its own file, curl-login-1, curl-login-2 and so
        // on.
        static int configsMade = 0;
        fs::path config = test_support::TestHome() / ("curl-login-" + std::to_string(++configsMade));
        {
            std::ofstream out(config, std::ios::binary | std::ios::trunc);
            if (!logins.user.empty()) out << "user = " << ConfigQuoted(logins.user + ":" + logins.password) << "\n";
            if (!logins.proxyUser.empty()) {
                out << "proxy-user = " << ConfigQuoted(logins.proxyUser + ":" + logins.proxyPassword) << "\n";
            }
        }
        fs::permissions(config, fs::perms(0600), fs::perm_options::replace);
        command.insert(command.end(), {"--config", config.string()});
    }
    // The caller's arguments come last, so a repeated option such as --max-time overrides the
    // default above.
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunTool(command);
}

std::vector<std::string> CurlFtpArguments(const FtpPeerServer& server, const std::string& path)
{
    // The slash is added here, so path is given without a leading one: "pub/a.txt".
    const std::string address = std::string(server.host()) + ":" + std::to_string(server.port()) + "/" + path;
    switch (server.options().security) {
    case FtpSecurity::plain:
        return {"ftp://" + address};
    case FtpSecurity::explicitTls:
        return {"--ssl-reqd", "--cacert", server.certificate().certificateFile().string(), "ftp://" + address};
    case FtpSecurity::implicitTls:
        return {"--cacert", server.certificate().certificateFile().string(), "ftps://" + address};
    }
    return {};
}

}  // namespace test_peers
