// The strings tables the program ships: they parse (a malformed table
// counts as missing, which would silently lose every error text), and every
// error-message key is one the error classes can build.
#include "core/domain_error.h"
#include "core/error.h"
#include "platform/bundle.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

namespace {

std::map<std::string, std::string> ShippedTable(const std::string& name)
{
    const char* folder = std::getenv("LUDRA_RESOURCE_DIR");
    EXPECT_NE(folder, nullptr);
    const auto path = std::filesystem::path(folder != nullptr ? folder : "") / "en.lproj" / (name + ".strings");
    std::string why;
    auto table = platform::ParseStringsTable(test_support::ReadFile(path), &why);
    EXPECT_TRUE(table.has_value()) << path << ": " << why;
    return table.value_or(std::map<std::string, std::string>());
}

TEST(ShippedStringsTest, TablesParse)
{
    EXPECT_FALSE(ShippedTable("Localizable").empty());
    EXPECT_FALSE(ShippedTable("ErrorMessages").empty());
}

TEST(ShippedStringsTest, EveryErrorMessageKeyNamesADomainCodeAndPart)
{
    const std::regex key(R"((.+) error #(-?[0-9]+) (message|explanation|help))");
    for (const auto& [text, value] : ShippedTable("ErrorMessages")) {
        SCOPED_TRACE(text);
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(text, parts, key));
        const std::string domain = parts[1];
        EXPECT_EQ(ErrorDomainName(DomainError::FromDomainName(domain, 1).GetDomain()), domain);
        EXPECT_FALSE(value.empty());
    }
}

TEST(ShippedStringsTest, NumericErrorsFindTheirShippedTexts)
{
    const auto table = ShippedTable("ErrorMessages");
    const OSError notFound(-43);
    EXPECT_EQ(notFound.GetMessage(), table.at("Mac OS error #-43 message"));
    EXPECT_EQ(notFound.GetExplanation(), table.at("Mac OS error #-43 explanation"));
    const NumericError refused = NumericErrorFromDomainError(DomainError::FromErrno(ECONNREFUSED));
    EXPECT_EQ(refused.GetMessage(), table.at("POSIX error #" + std::to_string(ECONNREFUSED) + " message"));
}

}  // namespace
