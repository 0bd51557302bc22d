/*
 * Pins down the rules a RemoteItemSpec keeps as a whole: the stored protocol follows the security
 * options, bad parts are refused at construction, and equality, ancestry and parents follow from
 * the parts. The Spec helper fills in a user, a password and the protocol's default port, so a
 * test names only what it varies. Several tests turn on sharing, since some operations hand on the
 * same info and options objects while others make new ones. They tell the two apart by comparing
 * pointers, or by changing one object and looking through another.
 */
#include "model/remote_item_spec.h"
#include "model/url_parse_errors.h"
#include "model/protocol.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <stdexcept>

namespace {

using S = SecurityOptions;

SecurityOptionsPtr Options(S::AuthenticationType auth, S::ProtectionType prot)
{
    return boost::make_shared<S>(auth, prot);
}

// Null options leave the choice to the constructor: FTP then gets auth_Plain with prot_Clear, and
// SFTP gets auth_SSH with prot_SSH.
RemoteItemSpecPtr Spec(const std::string& path, const std::string& host = "h", const IProtocol& protocol = IProtocol::FTP,
                       SecurityOptionsPtr options = {}, const std::string& user = "joe")
{
    return boost::make_shared<RemoteItemSpec>(protocol, host, protocol.DefaultPort(), user,
                                              std::optional<std::string>("pw"), path, options);
}

// Protocols are compared by address, so a spec has to point at the one shared object for its
// protocol. SSH is a request that ends up stored as SFTP, even without options.
TEST(RemoteItemSpec, OptionsDecideTheProtocolStored)
{
    EXPECT_EQ(Spec("", "h", IProtocol::FTP, Options(S::auth_TLS, S::prot_Private))->GetProtocol(), &IProtocol::FTPS);
    EXPECT_EQ(Spec("", "h", IProtocol::FTP, Options(S::auth_GSSAPI, S::prot_Safe))->GetProtocol(), &IProtocol::FTPS);
    EXPECT_EQ(Spec("", "h", IProtocol::FTP, Options(S::auth_SSH, S::prot_SSH))->GetProtocol(), &IProtocol::SFTP);
    EXPECT_EQ(Spec("", "h", IProtocol::SSH)->GetProtocol(), &IProtocol::SFTP);

    const RemoteItemSpecPtr plain = Spec("");
    EXPECT_EQ(plain->GetProtocol(), &IProtocol::FTP);
    EXPECT_EQ(*plain->GetSecurityOptions(), S(S::auth_Plain, S::prot_Clear));
    EXPECT_EQ(*Spec("", "h", IProtocol::SFTP)->GetSecurityOptions(), S(S::auth_SSH, S::prot_SSH));
}

TEST(RemoteItemSpec, PartsAreValidatedWhenBuilt)
{
    struct Case {
        const IProtocol* protocol;
        const char* host;
        SecurityOptionsPtr options;
        const RemoteItemSpec::URLParseError* error;  // null: accepted
    };
    // How strict the host check is depends on the protocol that results, not the one requested:
    // "my host" passes for plain FTP, but the same FTP request with TLS options is refused. An
    // empty host or an empty part between dots is an address error, while a slash is a hostname
    // error even for plain FTP.
    const Case cases[] = {
        {&IProtocol::FTP, "", nullptr, &URLParseErrors::Address()},
        {&IProtocol::FTP, "1.2..3", nullptr, &URLParseErrors::Address()},
        {&IProtocol::FTP, "300.1.1.1", nullptr, nullptr},
        {&IProtocol::FTP, "my host", nullptr, nullptr},
        {&IProtocol::FTP, "my host", Options(S::auth_TLS, S::prot_Private), &URLParseErrors::Hostname()},
        {&IProtocol::SFTP, "my host", nullptr, &URLParseErrors::Hostname()},
        {&IProtocol::FTP, "h/x", nullptr, &URLParseErrors::Hostname()},
        {&IProtocol::FTP, "h", Options(S::auth_Plain, S::prot_Private), &URLParseErrors::Protocol()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        try {
            RemoteItemSpec spec(*c.protocol, c.host, 21, "", std::nullopt, "", c.options);
            // Reached only if the constructor did not throw, so a row that expects an error fails
            // here.
            EXPECT_EQ(c.error, nullptr) << "accepted";
        } catch (const RemoteItemSpec::URLParseError& error) {
            // Has to stop the test, because the next check dereferences the expected error.
            ASSERT_NE(c.error, nullptr) << error.GetMessage();
            EXPECT_EQ(error.GetMessage(), c.error->GetMessage());
        }
    }
    // A protocol no address names, and options the protocol does not allow.
    EXPECT_THROW(RemoteItemSpec(IProtocol::SOCKS, "h", 1080, "", std::nullopt, "", {}), std::runtime_error);
    // The exception types differ: a protocol that cannot be used at all gives a runtime_error, a
    // pair the protocol does not allow gives a logic_error.
    EXPECT_THROW(RemoteItemSpec(IProtocol::HTTP, "h", 80, "", std::nullopt, "", Options(S::auth_SSH, S::prot_SSH)),
                 std::logic_error);
}

// Ignoring trailing slashes does not make the root equal to the empty path: "/" equals "//" but
// not "". Host and user are compared with case, and a different port or protection level is enough
// to make two specs unequal.
TEST(RemoteItemSpec, EqualityIgnoresPasswordAndTrailingSlashesOnly)
{
    const RemoteItemSpecPtr pub = Spec("/pub");
    RemoteItemSpec otherPassword(IProtocol::FTP, "h", 21, "joe", std::nullopt, "/pub", {});
    EXPECT_EQ(*pub, otherPassword);
    EXPECT_EQ(*pub, *Spec("/pub/"));
    EXPECT_EQ(*Spec("/"), *Spec("//"));
    EXPECT_NE(*Spec("/"), *Spec(""));
    EXPECT_NE(*pub, *Spec("pub"));
    EXPECT_NE(*pub, *Spec("/pub", "H"));
    EXPECT_NE(*pub, *Spec("/pub", "h", IProtocol::FTP, {}, "Joe"));
    EXPECT_NE(*pub, *Spec("/pub", "h", IProtocol::FTPS, Options(S::auth_TLS, S::prot_Private)));
    EXPECT_NE(*Spec("/pub", "h", IProtocol::FTPS, Options(S::auth_TLS, S::prot_Clear)),
              *Spec("/pub", "h", IProtocol::FTPS, Options(S::auth_TLS, S::prot_Private)));
    EXPECT_NE(*pub, RemoteItemSpec(IProtocol::FTP, "h", 2121, "joe", std::nullopt, "/pub", {}));
}

// Ancestry is strict, so an item is not its own ancestor, and it respects whole path parts:
// "/public" merely starts with the same letters as "/pub".
TEST(RemoteItemSpec, AncestorsAreTheFoldersAboveAnItem)
{
    const RemoteItemSpecPtr pub = Spec("/pub");
    EXPECT_TRUE(pub->IsAncestorOf(Spec("/pub/a/b")));
    EXPECT_TRUE(pub->IsAncestorOf(Spec("/pub/a")));
    EXPECT_FALSE(pub->IsAncestorOf(Spec("/pub")));
    EXPECT_FALSE(pub->IsAncestorOf(Spec("/public")));
    EXPECT_FALSE(pub->IsAncestorOf(Spec("/pub/a", "other")));
    // The server spec has an empty path, which lies above relative paths such as "pub/a" but not
    // above the absolute "/pub".
    const RemoteItemSpecPtr server = pub->MakeServerSpec();
    EXPECT_TRUE(server->IsAncestorOf(Spec("pub/a")));
    EXPECT_FALSE(server->IsAncestorOf(Spec("/pub")));
    // [000000] is the top directory of a VMS device, so it is above [A.B] although the two texts
    // share no directory name.
    EXPECT_TRUE(Spec("DEV:[000000]")->IsAncestorOf(Spec("DEV:[A.B]FILE.TXT;1")));
}

TEST(RemoteItemSpec, ParentIsAFolderSharingNothing)
{
    const RemoteItemSpecPtr file = Spec("/pub/file");
    const RemoteItemSpecPtr parent = file->GetParent();
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->GetPath(), "/pub/");
    EXPECT_EQ(parent->GetName(), "pub");
    EXPECT_TRUE(bool(parent->GetInfo()->IsFolder()));
    EXPECT_EQ(parent->GetPassword(), file->GetPassword());
    // The parent gets its own options object, unlike the server spec below, which keeps the
    // file's.
    EXPECT_NE(parent->GetSecurityOptions(), file->GetSecurityOptions());
    // The root has no parent, so callers must expect a null pointer.
    EXPECT_FALSE(Spec("/")->GetParent());

    const RemoteItemSpecPtr server = file->MakeServerSpec();
    EXPECT_EQ(server->GetPath(), "");
    EXPECT_EQ(server->GetSecurityOptions(), file->GetSecurityOptions());
    EXPECT_TRUE(bool(server->GetInfo()->IsFolder()));
}

// The user name is matched with case, and TLS rules a spec out even when the user is "anonymous".
TEST(RemoteItemSpec, AnonymousFTPIsPlainFTPWithoutAUserOrAsAnonymous)
{
    EXPECT_TRUE(Spec("", "h", IProtocol::FTP, {}, "")->IsAnonymousFTP());
    EXPECT_TRUE(Spec("", "h", IProtocol::FTP, {}, "anonymous")->IsAnonymousFTP());
    EXPECT_FALSE(Spec("", "h", IProtocol::FTP, {}, "Anonymous")->IsAnonymousFTP());
    EXPECT_FALSE(Spec("", "h", IProtocol::FTPS, Options(S::auth_TLS, S::prot_Private), "anonymous")->IsAnonymousFTP());
}

TEST(RemoteItemSpec, AssignmentSharesInfoAndOptionsButCopiesDoNot)
{
    const RemoteItemSpecPtr original = Spec("/pub/file");
    RemoteItemSpec assigned;
    assigned = *original;
    const RemoteItemSpec copied(*original);
    // The size has to be set after both copies exist. The assigned spec holds the same info object
    // and sees 42; the copy-constructed one has its own and still has no size.
    original->GetInfoPtr()->SetSize(42);
    EXPECT_EQ(assigned.GetInfo()->GetSize(), std::optional<uint64_t>(42));
    EXPECT_FALSE(copied.GetInfo()->GetSize());
    EXPECT_EQ(assigned.GetSecurityOptions(), original->GetSecurityOptions());
    EXPECT_NE(copied.GetSecurityOptions(), original->GetSecurityOptions());
    EXPECT_EQ(copied.GetInfo()->GetName(), "file");
}

TEST(RemoteItemSpec, NewSecurityOptionsMoveTheProtocolOrChangeNothing)
{
    const RemoteItemSpecPtr spec = Spec("/pub");
    spec->SetSecurityOptions(Options(S::auth_TLS, S::prot_Private));
    EXPECT_EQ(spec->GetProtocol(), &IProtocol::FTPS);
    const SecurityOptionsPtr before = spec->GetSecurityOptions();
    // The new options are judged against the stored protocol, which is FTPS by now, so plain
    // options no longer fit although the spec began as FTP. The checks that follow show that a
    // refused change leaves both protocol and options as they were.
    EXPECT_THROW(spec->SetSecurityOptions(Options(S::auth_Plain, S::prot_Clear)), std::runtime_error);
    EXPECT_EQ(spec->GetProtocol(), &IProtocol::FTPS);
    EXPECT_EQ(spec->GetSecurityOptions(), before);

    auto info = boost::make_shared<RemoteItemInfo>();
    // The name is written into the caller's own info object, taken from the path "/pub".
    spec->SetInfo(info);
    EXPECT_EQ(info->GetName(), "pub");
}

}  // namespace
