// Address text from anywhere (typed, pasted, dropped, from other programs):
// the parse must never crash or hang, and every spec it makes must write an
// address that parses back into the same spec. The first byte picks the
// candidate encodings, the protocol family and the caller's security options.
#include "fuzz/fuzz_support.h"

#include "core/throw_with_backtrace.h"
#include "core/transcoding.h"
#include "model/remote_item_spec.h"
#include "model/protocol.h"

#include <boost/make_shared.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace {

using S = SecurityOptions;

const std::vector<const IProtocol*>& Family(uint8_t selector)
{
    static const std::vector<const IProtocol*> fileTransfer{&IProtocol::FTP, &IProtocol::FTPS, &IProtocol::SFTP};
    static const std::vector<const IProtocol*> web{&IProtocol::HTTP, &IProtocol::HTTPS};
    static const std::vector<const IProtocol*> none;
    switch (selector % 3) {
    case 0:
        return fileTransfer;
    case 1:
        return web;
    default:
        return none;
    }
}

bool UnknownEncoding(uint8_t selector)
{
    return (selector / 3) % 3 == 2;
}

Utilities::TextEncodingList Encodings(uint8_t selector)
{
    switch ((selector / 3) % 3) {
    case 0:
        return Utilities::TextEncodingList(Utilities::encodingUTF8);
    case 1:
        return Utilities::TextEncodingList(Utilities::encodingUTF8, Utilities::encodingMacRoman);
    default:
        return Utilities::TextEncodingList(Utilities::encodingUnknown);
    }
}

SecurityOptionsOptionalPtr Upgrade(uint8_t selector)
{
    switch ((selector / 9) % 4) {
    case 0:
        return {};
    case 1:
        return boost::make_shared<S>(S::auth_TLS, S::prot_Private);
    case 2:
        return boost::make_shared<S>(S::auth_SSH, S::prot_SSH);
    default:
        return boost::make_shared<S>(S::auth_GSSAPI, S::prot_Safe);
    }
}

void CheckRoundTrip(const RemoteItemSpec& spec, const std::vector<const IProtocol*>& family)
{
    const std::string url = spec.GetURLString(Utilities::encodingUTF8, true, false);
    const RemoteItemSpecPtr back =
        RemoteItemSpec::FromURL(url, Utilities::TextEncodingList(Utilities::encodingUTF8), {}, family);
    if (!back) {
        fuzz_support::Fail("written address does not parse", url);
    }
    if (*back != spec || back->GetPath() != spec.GetPath()) {
        fuzz_support::Fail("written address parses into another spec", url);
    }
    if (!spec.GetUser().empty() && back->GetPassword() != spec.GetPassword()) {
        fuzz_support::Fail("written address loses its password", url);
    }
}

void WalkParents(const RemoteItemSpec& spec)
{
    int steps = 0;
    for (RemoteItemSpecConstPtr parent = spec.GetParent(); parent; parent = parent->GetParent()) {
        if (++steps > 100000) {
            fuzz_support::Fail("parents never end", spec.GetPath());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::UsePrivateHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    // Bad input is expected to throw; recording each stack would only fill memory.
    ScopedExceptionLoggingSuppression quiet;
    const uint8_t selector = data[0];
    const std::string url(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<const IProtocol*>& family = Family(selector);

    RemoteItemSpecPtr spec;
    try {
        spec = RemoteItemSpec::FromURL(url, Encodings(selector), Upgrade(selector), family);
    } catch (const std::exception&) {
        // Caller options that the address cannot take are refused by throwing.
        return 0;
    }
    if (!spec) {
        return 0;
    }
    if (UnknownEncoding(selector)) {
        // Text of unknown encoding is kept as the bytes arrived, which need
        // not be UTF-8: writing it may fail, and is allowed to.
        try {
            (void)spec->GetURLString(Utilities::encodingUTF8, true, false);
        } catch (const Utilities::TextEncodingError&) {
        }
    } else {
        CheckRoundTrip(*spec, family);
    }
    WalkParents(*spec);

    const RemoteItemSpecPtr child = boost::make_shared<RemoteItemSpec>(spec, url.substr(url.size() / 2));
    WalkParents(*child);
    (void)spec->IsAncestorOf(child);
    return 0;
}
