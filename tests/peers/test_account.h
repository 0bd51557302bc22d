// The system account that servers started by tests log a local user in as.
// Local logins check a real account's password, so the harness keeps one
// throwaway account with a fixed password that only tests use: it has no
// shell (/usr/sbin/nologin), and its PAM service admits no other account.
// Making it needs root; CI and the project's sandbox run the tests as root.
//
// Use: EnsureTestAccount(), then LetAccountReach() for each folder it serves,
// then CheckAccountCanWrite() for the folder its sessions start in.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace test_peers {

struct TestAccount {
    std::string name;
    std::string password;  // a fixed test value; never print or log it
    uid_t uid = 0;
    gid_t gid = 0;
    std::filesystem::path home;
    std::string pamService;  // the PAM service that servers check the password with
};

// Makes the account, its home and its PAM service when missing, and sets the
// password when it differs. Test programs running at the same time take
// turns, and each returns only once the account is complete. Fails with the
// reason, never silently.
::testing::AssertionResult EnsureTestAccount(TestAccount& account);

// Lets the account reach folder, which lies in the test home (a private 0700
// folder): each folder on the way that it cannot search gets the account's
// group with search permission, or, where the folder's group rights are in use
// already, an access-control entry for the account. Folders outside the test home are not ours to
// change; when one of them stops the account, this fails.
::testing::AssertionResult LetAccountReach(const TestAccount& account, const std::filesystem::path& folder);

// Lets the system account name ("ftp", under which a server checks an
// anonymous folder before it shuts the session in it) search each folder on
// the way to folder within the test home, through an access-control entry
// for that account alone: the group of those folders may already be the test
// account's.
::testing::AssertionResult LetSystemAccountReach(const char* name, const std::filesystem::path& folder);

// Whether the account, with its groups, may enter and write folder. Servers
// that cannot change into a session's folder quietly stay in the account's
// home, so a fixture checks this before it starts one.
::testing::AssertionResult CheckAccountCanWrite(const TestAccount& account, const std::filesystem::path& folder);

}  // namespace test_peers
