/*
 * Turns the calls a test makes into a JSON script and hands it to a Python program, which does the
 * FTP work. The setters only change members; writeConfig() turns them into the file, so a change
 * made after it has run does not reach the script. The command log goes the other way: its path is
 * written into the JSON, prepare() removes the old log and commands() reads the new one. Replies
 * and listings go out as JSON objects keyed by command and by folder.
 */
#include "peers/scripted_ftp_server.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace test_peers {

namespace {

std::string JsonString(const std::string& text)
{
    std::string json = "\"";
    // Taken as unsigned char, bytes from 0x80 up do not count as control characters and pass
    // through unchanged, so the text has to be UTF-8 for the JSON to be valid.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            json += escaped;
        } else {
            json += static_cast<char>(c);
        }
    }
    return json + "\"";
}

std::string JsonLines(const std::vector<std::string>& lines)
{
    std::string json = "[";
    // The size is 1 only while the string holds just the bracket, so the comma starts at the
    // second item; no lines at all give [].
    for (const auto& line : lines) json += (json.size() > 1 ? ", " : "") + JsonString(line);
    return json + "]";
}

std::string Uppercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

}  // namespace

ScriptedFtpServer::ScriptedFtpServer()
    : PeerServer("scripted-ftp"),
      root_(folder() / "root"),
      scriptFile_(folder() / "script.json"),
      commandLog_(folder() / "commands.log")
{
    fs::create_directories(root_);
}

void ScriptedFtpServer::setGreeting(std::vector<std::string> lines)
{
    greeting_ = std::move(lines);
}

void ScriptedFtpServer::setReply(const std::string& command, std::vector<std::string> lines)
{
    // The whole key is uppercased, arguments included, and a later setReply() or dropOn() for the
    // same key replaces this entry.
    replies_[Uppercase(command)] = std::move(lines);
}

void ScriptedFtpServer::setListing(const std::string& folder, std::string text)
{
    listings_[folder] = std::move(text);
}

void ScriptedFtpServer::dropOn(const std::string& command)
{
    // An entry holding nullopt differs from no entry: writeConfig() writes it as the string "drop"
    // where a reply would be an array.
    replies_[Uppercase(command)] = std::nullopt;
}

void ScriptedFtpServer::withholdFinalReply(const std::string& command)
{
    withheld_.push_back(Uppercase(command));
}

void ScriptedFtpServer::setAccount(const std::string& user, const std::string& password)
{
    user_ = user;
    password_ = password;
}

void ScriptedFtpServer::actAsProxy(const FtpProxy& proxy)
{
    proxy_ = proxy;
}

std::vector<std::string> ScriptedFtpServer::commands() const
{
    // Before the log exists the stream fails to open, the loop ends at once and the result is
    // empty.
    std::ifstream in(commandLog_, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

fs::path ScriptedFtpServer::program() const
{
    return "/usr/bin/python3";
}

std::string ScriptedFtpServer::installHint() const
{
    return "run scripts/install-deps (apt-get install python3 python3-pyftpdlib)";
}

::testing::AssertionResult ScriptedFtpServer::prepare()
{
    if (proxy_ && proxy_->backendPort == 0) {
        return ::testing::AssertionFailure() << "the proxy has no server behind it: start that one first";
    }
    std::error_code ignored;
    // Without this, commands() could still return lines from an earlier start. The error code
    // overload keeps a failed removal from throwing.
    fs::remove(commandLog_, ignored);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScriptedFtpServer::writeConfig(std::uint16_t port)
{
    std::ostringstream json;
    json << "{\n  \"port\": " << port << ",\n  \"log\": " << JsonString(commandLog_.string())
         << ",\n  \"root\": " << JsonString(root_.string());
    if (greeting_) json << ",\n  \"greeting\": " << JsonLines(*greeting_);
    if (throttle_ != 0) json << ",\n  \"throttle\": " << throttle_;
    // An empty user name means no account, and a password set with it is then left out too.
    if (!user_.empty()) json << ",\n  \"user\": " << JsonString(user_) << ", \"password\": " << JsonString(password_);
    json << ",\n  \"replies\": {";
    bool first = true;
    // The map is sorted, so entries appear in order of command, not in the order the test set
    // them.
    for (const auto& [command, lines] : replies_) {
        json << (first ? "" : ",") << "\n    " << JsonString(command) << ": "
             << (lines ? JsonLines(*lines) : JsonString("drop"));
        first = false;
    }
    json << "\n  },\n  \"listings\": {";
    first = true;
    for (const auto& [folder, text] : listings_) {
        json << (first ? "" : ",") << "\n    " << JsonString(folder) << ": " << JsonString(text);
        first = false;
    }
    json << "\n  },\n  \"withhold\": " << JsonLines(withheld_);
    if (proxy_) {
        json << ",\n  \"proxy\": {\"type\": " << static_cast<int>(proxy_->type)
             << ", \"user\": " << JsonString(proxy_->user) << ", \"password\": " << JsonString(proxy_->password)
             << ", \"host\": " << JsonString(proxy_->host) << ", \"backend_port\": " << proxy_->backendPort << "}";
    }
    json << "\n}\n";
    std::ofstream out(scriptFile_, std::ios::binary | std::ios::trunc);
    out << json.str();
    // Flushing here brings a write error, such as a full disk, to light while it can still be
    // reported; the destructor would swallow it.
    if (!out.flush()) return ::testing::AssertionFailure() << "cannot write " << scriptFile_;
    std::error_code error;
    // It may hold passwords.
    fs::permissions(scriptFile_, fs::perms(0600), fs::perm_options::replace, error);
    if (error) return ::testing::AssertionFailure() << "cannot protect " << scriptFile_ << ": " << error.message();
    return ::testing::AssertionSuccess();
}

std::vector<std::string> ScriptedFtpServer::arguments() const
{
    return {"-u", std::string(LUDRA_PEERS_SOURCE_DIR) + "/scripted_ftp_server.py", scriptFile_.string()};
}

}  // namespace test_peers
