// Starting a mirror: the engine commands that make one folder tree a copy of
// another. The mirror window's Mirror button and the opener of mirror
// documents both start mirrors here.
//
// Each call returns once the commands are given (0) or refused (the
// engine's status); the mirror itself runs in the transfer windows.
#pragma once

#include "model/item_access_spec.h"

#include <cstdint>
#include <filesystem>
#include <functional>

// A mirror between a local folder and a location: an upload (command 7,
// mirror bit 0x200, 0x400 for deleting strays) or a download (command 4,
// 0x2000, 0x4000 for deleting strays). The location's address is handed
// over with its password.
int32_t StartLocalMirror(const std::filesystem::path& folder, ItemAccessSpecConstPtr location, bool upload,
                         bool deleteStrays);

// Whether two remote sides may be mirrored: not one folder (a trailing "/",
// the password, the protocol and the security aside) and neither inside the
// other. Two sides are on one server when their users and ports agree and
// their host names are equal without regard to case or share an address; a
// path relative to the login folder is also compared from the root once the
// folder a login there starts in is known. Answers at once, from what is
// known now (see mirror_hosts.h).
bool MirrorSidesAreApart(const ItemAccessSpecConstPtr& left, const ItemAccessSpecConstPtr& right);
// The same test when a mirror starts: first looks up the two host names, when
// they may matter, waiting a few seconds at most.
bool MirrorSidesAreApartAtStart(const ItemAccessSpecConstPtr& left, const ItemAccessSpecConstPtr& right);
// The same test once both windows of a server-to-server mirror are in their
// folders, before anything is written: each side names its window's server
// and the folder that server reported after the change into it (an empty
// path: the server did not say). On one server the folders are compared as
// reported; a folder not known cannot be told apart. `waiting` while a host
// name's addresses are still being looked up: `answered` then runs on the
// main run loop once an answer has come.
enum class ResolvedMirrorSides { apart, notApart, unknown, waiting };
ResolvedMirrorSides MirrorSidesAreApartAsResolved(const RemoteItemSpec& source, const RemoteItemSpec& destination,
                                                  const std::function<void()>& answered);

// A server-to-server mirror: command 19 to the destination first, then 18 to
// the source, and the two windows linked as each other's partner. The two
// sides always run in two windows. Sides that are not apart
// (MirrorSidesAreApartAtStart) are refused with paramErr (-50) and nothing is
// given. When the source refuses, the destination's command is cancelled,
// so that no window waits for a partner that never comes.
int32_t StartServerToServerMirror(ItemAccessSpecConstPtr source, ItemAccessSpecConstPtr destination,
                                  bool deleteStrays);
