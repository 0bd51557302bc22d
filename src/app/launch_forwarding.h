// A later launch of the program, while one already runs for this user: its
// arguments become events for the running one (each address a get-URL
// event, the files together one open-documents event, no argument at all a
// reopen event), sent over the event socket one connection each. It waits
// for each reply and writes the text of a failure to standard error.
#pragma once

#include "system/apple_event_wire.h"
#include "platform/file_descriptor.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The events for the launch's arguments, in order; files are named by
// their absolute paths, since the running program has its own folder.
std::vector<AppleEventMessage> ForwardedLaunchEvents(int argc, char** argv);

// A droplet's launch, "ludra --droplet DROPLET [ITEM...]": its one event
// ('LdRa'/'Drop': the droplet, and the items dropped on it when there are
// any); nothing for another launch, or without the droplet's path.
std::optional<AppleEventMessage> DropletLaunchEvent(int argc, char** argv);

// Sends each event and reads its reply: the first on the connection given,
// each later one on a new connection to the socket. 0 when every event
// succeeded, else 1; a command the user cancelled says so, not an error.
int ForwardLaunchEvents(const std::vector<AppleEventMessage>& events, platform::FileDescriptor connection,
                        const std::filesystem::path& socketPath);

// The reply's error number ('errn', 0 for none) and its text ('errs',
// empty when it has none).
int32_t ReplyError(const AEDesc& reply, std::string& text);
// Whether the reply's error is userCanceledErr: the user's own Cancel,
// Stop, Disconnect, Quit or closed window, which is no failure to report.
bool IsUserCancel(int32_t result);

// Sends one event on the connection and waits for its reply; false when
// the connection ends without one.
bool SendAppleEvent(int fd, const AppleEventMessage& event, AEDesc& reply);
