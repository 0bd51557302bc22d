// Every address the builder writes, password included, parses back into the
// spec it was written from. The specs are generated from a fixed seed, so a
// failure names a case that can be run again.
#include "model/remote_item_spec.h"
#include "model/protocol.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <random>

namespace {

using S = SecurityOptions;

// Specs come from one stream of draws, so a new seed, or one draw more or less in the generator,
// changes the specs after it and a case number no longer names the same spec.
constexpr unsigned kSeed = 20261218;
constexpr int kSpecCount = 3000;

class SpecGenerator {
public:
    explicit SpecGenerator(unsigned seed) : mRandom(seed) {}

    // Draws one spec. Options stay null for FTP and SFTP, and FTPS gets one of four sets.
    RemoteItemSpec Next()
    {
        const IProtocol* protocol = Pick<const IProtocol*>({&IProtocol::FTP, &IProtocol::FTPS, &IProtocol::SFTP});
        SecurityOptionsPtr options;
        if (*protocol == IProtocol::FTPS) {
            // The braced list is built in order before Pick draws, so both protection numbers are
            // drawn even when a TLS entry is chosen.
            options = Pick<SecurityOptionsPtr>({
                boost::make_shared<S>(S::auth_TLS, S::prot_Private),
                boost::make_shared<S>(S::auth_TLS, S::prot_Clear),
                boost::make_shared<S>(S::auth_GSSAPI, S::ProtectionType(Number(0, 3))),
                boost::make_shared<S>(S::auth_KerberosV4, S::ProtectionType(Number(0, 3))),
            });
        }
        // About half the specs take the protocol's default port, so addresses without a written
        // port are tried as often as those with one.
        const uint16_t port = Chance(2) ? protocol->DefaultPort() : uint16_t(Number(0, 65535));
        const std::string user = Chance(4) ? std::string() : Text(12);
        std::optional<std::string> password;
        // No password and an empty password are different values that must survive the trip: for
        // user joe the first is written "joe:@" and the second "joe@".
        switch (Number(0, 2)) {
        case 0:
            break;
        case 1:
            password = std::string();
            break;
        default:
            password = Text(16);
        }
        return RemoteItemSpec(*protocol, Host(*protocol == IProtocol::FTP), port, user, password, Path(), options);
    }

private:
    // The list must not be empty: Number includes both ends, and a range from 0 to -1 is not a
    // valid distribution.
    template <class T>
    T Pick(std::initializer_list<T> choices)
    {
        return choices.begin()[Number(0, int(choices.size()) - 1)];
    }
    int Number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(mRandom); }
    bool Chance(int oneIn) { return Number(1, oneIn) == 1; }

    // Printable ASCII, the characters the address syntax gives a meaning,
    // control bytes, and UTF-8 text already in composed form.
    std::string Text(int maxLength)
    {
        // The limit counts pieces, not bytes: Text(12) can give 48 bytes if it draws the four-byte
        // character each time. The zero byte needs the counted constructor, since a literal would
        // end at it.
        static const std::vector<std::string> pieces = {
            "a", "Z", "7", " ", "@", ":", "/", ";", "%", "?", "&", "=", "~", "+", ",", "!", "*", "'", "(", ")",
            "[", "]", "\\", "^", "{", "}", "|", "`", "<", ">", "#", "\"", ".", "-", "_", "$", "\t", "\r\n",
            std::string(1, '\0'), "\xc3\xa9", "\xc3\x9f", "\xe6\x97\xa5", "\xf0\x9f\x98\x80",
        };
        std::string text;
        for (int length = Number(0, maxLength); length > 0; --length) {
            text += pieces[size_t(Number(0, int(pieces.size()) - 1))];
        }
        return text;
    }

    // A label has one to six characters. Hyphens, commas and spaces stay inside, because a host
    // such as "-host" is refused. The comma and space are for FTP, whose parser takes "my host"
    // where FTPS does not.
    std::string Label(bool lenient)
    {
        static const std::string ends = "abcxyzABCZ0189_";
        static const std::string inner = "abz09_-";
        static const std::string lenientInner = "abz09_-, ";
        std::string label(1, ends[size_t(Number(0, int(ends.size()) - 1))]);
        if (Chance(2)) {
            const std::string& middle = lenient ? lenientInner : inner;
            for (int length = Number(0, 4); length > 0; --length) {
                label += middle[size_t(Number(0, int(middle.size()) - 1))];
            }
            label += ends[size_t(Number(0, int(ends.size()) - 1))];
        }
        return label;
    }

    std::string Host(bool lenient)
    {
        std::string host = Label(lenient);
        for (int labels = Number(0, 3); labels > 0; --labels) {
            host += "." + Label(lenient);
        }
        if (Chance(8)) {
            host += ".";
        }
        return host;
    }

    // Mixes empty, absolute, relative and device-style paths. A leading slash belongs to the path
    // and has to come back, which the address does by writing "/pub" as "%2Fpub" after the
    // separating slash.
    std::string Path()
    {
        switch (Number(0, 5)) {
        case 0:
            return {};
        case 1:
            return "/";
        case 2:
            return "/" + Text(10) + "/" + Text(10);
        case 3:
            return Text(10) + "/";
        case 4:
            return "DEV:[A.B]" + Text(4);
        default:
            return Text(20);
        }
    }

    std::mt19937 mRandom;
};

TEST(AddressRoundTrip, EveryWrittenAddressParsesBackToItsSpec)
{
    SpecGenerator generator(kSeed);
    const std::vector<const IProtocol*> fileTransfer{&IProtocol::FTP, &IProtocol::FTPS, &IProtocol::SFTP};
    for (int i = 0; i < kSpecCount; ++i) {
        const RemoteItemSpec spec = generator.Next();
        const std::string url = spec.GetURLString(Utilities::encodingUTF8, true, false);
        SCOPED_TRACE(testing::Message() << "case " << i << ": " << url);

        RemoteItemSpec back;
        const auto error = back.ParseURL(url, Utilities::TextEncodingList(Utilities::encodingUTF8), {}, fileTransfer);
        // Stops the test at the first address that does not parse, since there is nothing to
        // compare then. The message is read only on failure, when an error exists.
        ASSERT_FALSE(error) << error->GetMessage();
        EXPECT_EQ(back, spec);
        EXPECT_EQ(back.GetPath(), spec.GetPath());
        EXPECT_EQ(back.GetName(), spec.GetName());
        EXPECT_EQ(back.GetParentPath(), spec.GetParentPath());
        // A password without a user name is not written.
        EXPECT_EQ(back.GetPassword(), spec.GetUser().empty() ? std::nullopt : spec.GetPassword());
    }
}

}  // namespace
