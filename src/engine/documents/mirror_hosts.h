// The addresses of the host names a mirror's two sides name, so that one
// server spelt two ways ("localhost" and "127.0.0.1") is known as one, and
// the folders that logins to those servers start in.
//
// Looking a name up may take a name server's time, so nothing here waits
// unless asked to: KnownHostAddresses answers from what is known now (a
// numeric address is its own answer; a name, what an earlier lookup found),
// StartHostLookups asks in the background and says when an answer came, and
// only LookUpHostsWithin waits, for at most the time it is given; it is
// called when a mirror starts, never from a protocol step.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The IPv4 addresses (host byte order) known for the host, or nothing when
// it is a name not looked up yet. A name that resolved to nothing answers an
// empty set.
std::optional<std::set<uint32_t>> KnownHostAddresses(const std::string& host);

// Looks up, at the same time, those of the hosts whose addresses are not yet
// known and waits until all have answered or `limit` has passed. A lookup
// still running then goes on and keeps its answer for later calls.
void LookUpHostsWithin(const std::vector<std::string>& hosts, std::chrono::milliseconds limit);

// Starts background lookups of the hosts not yet known (and not being looked
// up); `answered` runs on the main run loop after the answer of each host
// not known at the call, also of one whose lookup was running already.
void StartHostLookups(const std::vector<std::string>& hosts, std::function<void()> answered);

// Forgets every answer (for tests that install another resolver).
void ForgetHostAddresses();

// The folder a login to a server starts in, as its server reported it at
// the last login (main thread only). An address's path that does not start
// with "/" lies inside that folder, so two addresses of one server, one
// relative and one absolute, can be told to name one folder once a window
// has logged in there.
void NoteLoginFolder(const std::string& host, uint16_t port, const std::string& user, const std::string& folder);
// The folder noted for the user and port on that host, or on another name
// known to share an address with it; nothing when none is known.
std::optional<std::string> KnownLoginFolder(const std::string& host, uint16_t port, const std::string& user);
