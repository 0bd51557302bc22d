// Compiled into every test program that has the recording services: before
// the first test, the recorders take the place of the windows, so what a
// test's code shows or says reaches them. A test that needs other services
// (the real Qt ones, or the quiet defaults) installs those itself.
#include "support/headless_services.h"

#include <gtest/gtest.h>

namespace {

class HeadlessServicesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { test_support::InstallHeadlessServices(); }
};

[[maybe_unused]] ::testing::Environment* const kHeadlessServices =
    ::testing::AddGlobalTestEnvironment(new HeadlessServicesEnvironment);

}  // namespace
