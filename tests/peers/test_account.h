// The system account that servers started by tests log a local user in as.
// Local logins check a real account's password, so the harness keeps one
// throwaway account with a fixed password that only tests use: it has no
// shell (/usr/sbin/nologin), and its PAM service admits no other account.
// Making it needs root; CI and the project's sandbox run the tests as root.
//
// Use: EnsureTestAccount(), then LetAccountReach() for each folder it serves.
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
// password (once per test program). Fails with the reason, never silently.
::testing::AssertionResult EnsureTestAccount(TestAccount& account);

// Lets the account reach folder, which lies in the test home (a private 0700
// folder): each folder on the way that it cannot search gets the account's
// group with search permission. Folders outside the test home are not ours to
// change; when one of them stops the account, this fails.
::testing::AssertionResult LetAccountReach(const TestAccount& account, const std::filesystem::path& folder);

}  // namespace test_peers
