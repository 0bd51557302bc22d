// The command line and environment of the ssh child that carries an SFTP
// session: ssh with forwarding off, the "sftp" subsystem, and the askpass
// helper named in the child's own environment.
#pragma once

#include "core/domain_error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sftp {

inline constexpr const char* kSSHPath = "/usr/bin/ssh";
inline constexpr uint16_t kSFTPDefaultPort = 22;

struct SSHGateway {
    bool socks5 = false;
    std::string connectorPath;  // the SOCKS connector run as ssh's proxy command
    std::string host;
    uint16_t port = 0;          // 0: the SOCKS default, 1080
    std::string user;           // SOCKS 5 user name and password, for the connector
    std::string password;
};

// The longest "user@host" the ssh command line takes.
inline constexpr size_t kLongestDestination = 255;

// Refuses a user or host that ssh could read as an option (a leading '-')
// or that holds control characters: {1, EINVAL}; a destination longer than
// kLongestDestination: {1, ENAMETOOLONG}.
DomainError CheckDestination(const std::string& user, const std::string& host);
// "user@host", or the host alone without a user.
std::string Destination(const std::string& user, const std::string& host);

// ssh hands the proxy command to a shell, with the host in place of %h: the
// connector's path, the gateway and the host may hold only characters that
// the shell takes literally ({1, EINVAL} otherwise).
DomainError CheckProxyCommand(const SSHGateway& gateway, const std::string& host);

// "/usr/bin/ssh", the fixed options, the gateway's proxy command, "-p" when
// the port is not 22, "-s", "--", the destination (as CheckDestination
// allows it) and "sftp".
std::vector<std::string> SSHArguments(const std::string& user, const std::string& host, uint16_t port,
                                      const SSHGateway* gateway);

// The application's environment with LUDRA_PID, DISPLAY, SSH_ASKPASS,
// SSH_ASKPASS_REQUIRE=force, the connection's askpass token and, through a
// gateway with a user name, SOCKS5_USER and SOCKS5_PASSWD, each replacing any
// inherited value.
std::vector<std::string> SSHEnvironment(const std::string& askpassPath, const std::string& askpassToken,
                                        const SSHGateway* gateway);

}  // namespace sftp
