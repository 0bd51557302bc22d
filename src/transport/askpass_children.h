// The ssh children that may ask through the askpass helper, each with the
// random token put into its environment alone. The prompt receiver lets a
// helper in only when it descends from such a child and carries its token.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace transport {

// The environment variable that carries a child's token.
inline constexpr const char* kAskpassTokenVariable = "LUDRA_ASKPASS_TOKEN";

// 32 bytes of the kernel's random source as 64 hexadecimal digits; throws
// std::system_error when the source fails.
std::string NewAskpassToken();

void RegisterAskpassChild(pid_t pid, const std::string& token);
void ForgetAskpassChild(pid_t pid);

// A prompt of the child pid is being asked (opened) and has been answered
// or dropped (closed). While one is open the child waits for the user, not
// for its server; the tick of the last close tells since when it waits for
// the server again (0 when no prompt of pid has closed).
void AskpassPromptOpened(pid_t pid);
void AskpassPromptClosed(pid_t pid);
bool AskpassPromptOpen(pid_t pid);
uint32_t AskpassPromptClosedAt(pid_t pid);

// True when pid is a registered child of this process and token is its
// token (compared in constant time).
bool AskpassChildMatches(pid_t pid, const std::string& token);

// The parent of pid as /proc shows it; -1 when it cannot be read.
pid_t ParentOfProcess(pid_t pid);

// True when ancestor is pid's parent, grandparent and so on.
bool DescendsFrom(pid_t pid, pid_t ancestor);

}  // namespace transport
