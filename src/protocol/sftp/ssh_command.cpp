#include "protocol/sftp/ssh_command.h"

#include "transport/askpass_children.h"

#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <unistd.h>

extern char** environ;

namespace sftp {
namespace {

bool HasControlCharacters(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

// Letters, digits and the few marks of names, addresses and paths.
bool IsShellLiteral(const std::string& text, const char* alsoAllowed)
{
    for (unsigned char c : text)
        if (!isalnum(c) && !strchr("._-:", c) && !strchr(alsoAllowed, c))
            return false;
    return !text.empty();
}

}  // namespace

DomainError CheckProxyCommand(const SSHGateway& gateway, const std::string& host)
{
    // The connector's path is quoted, so a space in it is harmless.
    if (!IsShellLiteral(gateway.connectorPath, "/ +") || !IsShellLiteral(gateway.host, "") ||
        !IsShellLiteral(host, "") || gateway.host[0] == '-')
        return DomainError::FromErrno(EINVAL);
    return {};
}

DomainError CheckDestination(const std::string& user, const std::string& host)
{
    if (host.empty() || host[0] == '-' || HasControlCharacters(host))
        return DomainError::FromErrno(EINVAL);
    if ((!user.empty() && user[0] == '-') || HasControlCharacters(user))
        return DomainError::FromErrno(EINVAL);
    // ssh takes no longer destination, and a cut one names another account.
    if (Destination(user, host).size() > kLongestDestination)
        return DomainError::FromErrno(ENAMETOOLONG);
    return {};
}

std::string Destination(const std::string& user, const std::string& host)
{
    return user.empty() ? host : user + "@" + host;
}

std::vector<std::string> SSHArguments(const std::string& user, const std::string& host, uint16_t port,
                                      const SSHGateway* gateway)
{
    std::vector<std::string> arguments = {kSSHPath, "-oFallBackToRsh=no", "-oForwardX11=no", "-oForwardAgent=no",
                                          "-oClearAllForwardings=yes"};
    if (gateway) {
        char proxy[2048];
        snprintf(proxy, sizeof proxy, "-oProxyCommand \"%s\" %s -S %s:%u %%h %%p", gateway->connectorPath.c_str(),
                 gateway->socks5 ? "-5" : "-4", gateway->host.c_str(), gateway->port ? gateway->port : 1080u);
        arguments.emplace_back(proxy);
    }
    if (port != kSFTPDefaultPort) {
        arguments.emplace_back("-p");
        arguments.emplace_back(std::to_string(port));
    }
    arguments.emplace_back("-s");
    // Nothing after "--" is read as an option.
    arguments.emplace_back("--");
    arguments.push_back(Destination(user, host));
    arguments.emplace_back("sftp");
    return arguments;
}

std::vector<std::string> SSHEnvironment(const std::string& askpassPath, const std::string& askpassToken,
                                        const SSHGateway* gateway)
{
    std::vector<std::pair<std::string, std::string>> ours = {
        {"LUDRA_PID", std::to_string(getpid())},
        {"DISPLAY", "0"},
        {"SSH_ASKPASS", askpassPath},
        // ssh asks through the helper even when it has a terminal.
        {"SSH_ASKPASS_REQUIRE", "force"},
        // Lets the prompt receiver tell this child's helper from any other
        // client of its socket.
        {transport::kAskpassTokenVariable, askpassToken},
    };
    if (gateway && !gateway->user.empty()) {
        ours.emplace_back("SOCKS5_USER", gateway->user);
        ours.emplace_back("SOCKS5_PASSWD", gateway->password);
    }
    std::vector<std::string> environment;
    for (char** variable = environ; variable && *variable; ++variable) {
        const std::string entry = *variable;
        bool replaced = false;
        for (const auto& [name, value] : ours)
            replaced = replaced || entry.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            environment.push_back(entry);
    }
    for (const auto& [name, value] : ours)
        environment.push_back(name + "=" + value);
    return environment;
}

}  // namespace sftp
