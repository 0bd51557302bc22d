// The address grammar: checks the syntax of an ftp, ftps, sftp, http or https
// address and splits it into scheme, user, password, host, port text, path
// and the security options it implies. Percent escapes stay as they are; the
// parse driver (address_text.cpp) decodes and validates what comes out.
//
// The rules are parsing expressions: alternatives are tried in order and the
// first match wins, repetitions are greedy and give nothing back. Marks set
// the error a failure reports; a mark is never undone, so a failure reports
// the last mark passed anywhere before the parse gave up.
#include "model/address_grammar.h"

#include "model/url_parse_errors.h"
#include "model/protocol.h"

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>
#include <boost/spirit/include/classic_chset.hpp>
#include <boost/spirit/include/classic_core.hpp>

#include <algorithm>
#include <cctype>
#include <vector>

namespace sp = boost::spirit::classic;

using URLParseError = RemoteItemSpec::URLParseError;
using Auth = SecurityOptions::AuthenticationType;
using Prot = SecurityOptions::ProtectionType;

namespace {

using Iterator = const char*;
using Scanner = sp::scanner<Iterator>;
using Rule = sp::rule<Scanner>;
using CharSet = sp::chset<char>;

// The character sets and the rules that store nothing, made once. Only
// 7-bit ASCII belongs to any set; other bytes must arrive percent-escaped.
struct ProgramRules {
    CharSet alpha{"a-zA-Z"};
    CharSet digit{"0-9"};
    CharSet safe{"-$_.+"};
    CharSet extra{"!*\\'(),"};
    CharSet hex{"0-9A-Fa-f"};
    CharSet typeLetter{"AIDaid"};
    CharSet protLetter{"CSEPcsep"};
    CharSet space{" \t\n\v\f\r"};
    CharSet userPunctuation{";?&="};
    CharSet passwordPunctuation{"^{|}\\~[]`"};
    CharSet pathPunctuation{"?:@&=~"};
    CharSet spacedPathPunctuation{"?:@&=~ "};

    Rule escape, uchar, user, password;
    Rule labelChar, dash, lenientDash, label, lenientLabel, hostname, lenientHostname, digitsAndDots, port;
    Rule pchar, spacedPchar, lastSegment, path;
    Rule authName, parameter, parameterList;

    ProgramRules()
    {
        escape = sp::ch_p('%') >> hex >> hex;
        uchar = alpha | digit | safe | extra | escape;
        user = *(uchar | userPunctuation);
        password = *(uchar | userPunctuation | passwordPunctuation);

        labelChar = alpha | digit | sp::ch_p('_');
        dash = sp::ch_p('-');
        lenientDash = sp::ch_p('-') | sp::ch_p(',') | sp::ch_p(' ');
        label = labelChar >> *(*dash >> +labelChar);
        lenientLabel = labelChar >> *(*lenientDash >> +labelChar);
        // label ["." [hostname]], written as a loop so that the depth of the
        // parse does not grow with the number of labels.
        hostname = label >> *(sp::ch_p('.') >> label) >> !sp::ch_p('.');
        lenientHostname = lenientLabel >> *(sp::ch_p('.') >> lenientLabel) >> !sp::ch_p('.');
        digitsAndDots = *(digit | sp::ch_p('.'));
        // Leading zeros are allowed; port 0 names no service and is
        // refused like a port above 65535.
        port = sp::limit_d(1u, 65535u)[sp::uint_p];

        pchar = uchar | pathPunctuation;
        spacedPchar = uchar | spacedPathPunctuation;
        // Trailing spaces stay outside the path.
        lastSegment = *sp::ch_p(' ') >> +pchar >> *(+sp::ch_p(' ') >> +pchar);
        path = *(*spacedPchar >> sp::ch_p('/')) >> !lastSegment;

        authName = sp::str_p("kerberos_v4") | sp::str_p("gssapi") | sp::str_p("tls");
        parameter = +uchar >> sp::ch_p('=') >> +uchar;
        parameterList = parameter >> *(sp::ch_p(',') >> parameter);
    }
};

const ProgramRules& Rules()
{
    static const ProgramRules rules;
    return rules;
}

// What one call reads and writes besides its outputs.
struct CallState {
    const URLParseError* errorSlot = &URLParseErrors::URL();
    std::string passwordMarker;
    std::string passwordText;
    Auth authentication = SecurityOptions::auth_Plain;
    bool authenticationTaken = false;
    Prot protection = SecurityOptions::prot_Clear;
    bool protectionTaken = false;
};

struct MarkAction {
    CallState* state;
    const URLParseError* error;
    void operator()(Iterator, Iterator) const { SetURLParseError(&state->errorSlot, error); }
};

struct AssignText {
    std::string* target;
    void operator()(Iterator first, Iterator last) const { target->assign(first, last); }
};

struct AssignAuthentication {
    CallState* state;
    void operator()(Iterator first, Iterator last) const
    {
        AssignAuthenticationTypeOnce(first, last, &state->authentication, &state->authenticationTaken);
    }
};

struct AssignProtection {
    CallState* state;
    void operator()(char letter) const
    {
        AssignProtectionTypeOnce(letter, &state->protection, &state->protectionTaken);
    }
};

// user-host: the user information and the host after it, where the user name
// may itself hold "@":
//
//   user-host = user "@" user-host
//             | user [":" password] "@" hostport
//
// The first alternative nests one attempt per "@", and the "@" that is
// followed by a host that parses ends the user information (a@b@host gives
// the user a@b). Written as a recursion, an address of many "@" would need as
// many stack frames; this parser gets the same result with a loop. The
// chain of "user@" prefixes is fixed by the text, the recursion would try the
// second alternative from the deepest attempt back to the outermost one and
// take the first that works, and that is what the loop below does, setting
// the same marks in the same order.
class UserHostParser : public sp::parser<UserHostParser> {
public:
    using self_t = UserHostParser;
    template <class ScannerT>
    struct result {
        using type = typename sp::match_result<ScannerT, sp::nil_t>::type;
    };

    UserHostParser(CallState& state, const Rule& hostport, std::string& user)
        : mState(&state), mHostport(&hostport), mUser(&user)
    {
    }

    template <class ScannerT>
    typename sp::parser_result<self_t, ScannerT>::type parse(const ScannerT& scan) const
    {
        const ProgramRules& rules = Rules();
        const Iterator start = scan.first;
        const Iterator end = scan.last;
        auto userEndFrom = [&](Iterator from) {
            scan.first = from;
            rules.user.parse(scan);
            return Iterator(scan.first);
        };

        // Where each nested attempt begins: every "user@" starts another.
        std::vector<Iterator> attempts;
        for (Iterator from = start;;) {
            Mark(URLParseErrors::Username());
            attempts.push_back(from);
            const Iterator userEnd = userEndFrom(from);
            if (userEnd == end || *userEnd != '@') {
                break;
            }
            from = userEnd + 1;
        }

        for (size_t level = attempts.size(); level-- > 0;) {
            Mark(URLParseErrors::Username());
            const Iterator userEnd = userEndFrom(attempts[level]);
            Iterator next = userEnd;
            std::string marker;
            std::string passwordText;
            if (next != end && *next == ':') {
                marker = ":";
                Mark(URLParseErrors::Password());
                scan.first = next + 1;
                rules.password.parse(scan);
                passwordText.assign(next + 1, scan.first);
                next = scan.first;
            }
            if (next == end || *next != '@') {
                continue;
            }
            Mark(URLParseErrors::Hostname());
            scan.first = next + 1;
            if (!mHostport->parse(scan)) {
                continue;
            }
            // The user information is everything before this attempt's
            // user name ended: the outer attempts' names, each with its "@".
            mUser->assign(start, userEnd);
            mState->passwordMarker = marker;
            mState->passwordText = passwordText;
            return scan.create_match(std::size_t(scan.first - start), sp::nil_t(), start, scan.first);
        }
        scan.first = start;
        return scan.no_match();
    }

private:
    void Mark(const URLParseError& error) const { SetURLParseError(&mState->errorSlot, &error); }

    CallState* mState;
    const Rule* mHostport;
    std::string* mUser;
};

// The rules that store into one call's outputs, made for each call.
struct CallRules {
    Rule hostport, lenientHostport, authority, lenientAuthority;
    Rule ftpURL, ftpsURL, sftpURL, httpURL, httpsURL;
    Rule fileTransferAddress, webAddress;

    CallRules(CallState& state, std::string& scheme, std::string& user, std::string& host, std::string& portText,
              std::string& path)
    {
        const ProgramRules& r = Rules();
        const MarkAction markUsername{&state, &URLParseErrors::Username()};
        const MarkAction markPort{&state, &URLParseErrors::Port()};
        const MarkAction markPath{&state, &URLParseErrors::Path()};
        const AssignText toScheme{&scheme};
        const AssignText toPath{&path};

        hostport = r.hostname[AssignText{&host}] >>
                   !(sp::ch_p(':') >> sp::eps_p[markPort] >> r.port[AssignText{&portText}]);
        lenientHostport = r.lenientHostname[AssignText{&host}] >>
                          !(sp::ch_p(':') >> sp::eps_p[markPort] >> r.port[AssignText{&portText}]);
        authority = UserHostParser(state, hostport, user) | hostport;
        lenientAuthority = UserHostParser(state, lenientHostport, user) | lenientHostport;

        ftpURL = sp::as_lower_d[sp::str_p("ftp")][toScheme] >> sp::str_p("://") >> sp::eps_p[markUsername] >>
                 lenientAuthority >>
                 !(sp::ch_p('/') >> sp::eps_p[markPath] >> r.path[toPath] >> !(sp::str_p(";type=") >> r.typeLetter));
        ftpsURL = sp::as_lower_d[sp::str_p("x-ftps") | sp::str_p("ftps")][toScheme] >> sp::str_p("://") >>
                  sp::eps_p[markUsername] >> lenientAuthority >>
                  !(sp::ch_p('/') >> sp::eps_p[markPath] >> r.path[toPath] >>
                    !(sp::str_p(";type=") >> r.typeLetter) >>
                    *(sp::str_p(";auth=") >> r.authName[AssignAuthentication{&state}] >>
                      !(sp::str_p(";prot=") >> r.protLetter[AssignProtection{&state}])) >>
                    !(sp::str_p(";prot=") >> r.protLetter[AssignProtection{&state}]));
        // The parameters of sftp addresses are checked and dropped.
        sftpURL = sp::as_lower_d[sp::str_p("sftp")][toScheme] >> sp::str_p("://") >> authority >>
                  !(sp::ch_p(';') >> r.parameterList) >>
                  !(sp::ch_p('/') >> r.path[toPath] >> !(sp::ch_p(';') >> r.parameterList));
        httpURL = sp::as_lower_d[sp::str_p("http")][toScheme] >> sp::str_p("://") >> authority >>
                  !(sp::ch_p('/') >> r.path[toPath]);
        httpsURL = sp::as_lower_d[sp::str_p("https")][toScheme] >> sp::str_p("://") >> authority >>
                   !(sp::ch_p('/') >> r.path[toPath]);

        fileTransferAddress =
            *r.space >> !sp::ch_p('<') >> (ftpURL | sftpURL | ftpsURL) >> !sp::ch_p('>') >> *r.space;
        webAddress = *r.space >> !sp::ch_p('<') >> (httpURL | httpsURL) >> !sp::ch_p('>') >> *r.space;
    }
};

bool MatchesWhole(const Rule& rule, std::string_view text)
{
    return sp::parse(text.data(), text.data() + text.size(), rule).full;
}

std::string LowerCaseASCII(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return text;
}

}  // namespace

bool MatchesHostname(std::string_view host)
{
    return MatchesWhole(Rules().hostname, host);
}

bool MatchesLenientHostname(std::string_view host)
{
    return MatchesWhole(Rules().lenientHostname, host);
}

bool IsDigitsAndDots(std::string_view text)
{
    return MatchesWhole(Rules().digitsAndDots, text);
}

bool LooksLikeIPv6Address(std::string_view host)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    size_t colons = 0;
    for (const char c : host) {
        if (c == ':') {
            ++colons;
        } else if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '.') {
            return false;
        }
    }
    return colons >= 2;
}

void SetURLParseError(const URLParseError** slot, const URLParseError* error)
{
    *slot = error;
}

void AssignAuthenticationTypeOnce(const char* first, const char* last, Auth* type, bool* taken)
{
    if (!*taken) {
        *type = ParseAuthenticationType(std::string(first, last));
        *taken = true;
    }
}

void AssignProtectionTypeOnce(char letter, Prot* type, bool* taken)
{
    if (!*taken) {
        *type = ParseProtectionType(std::string(1, letter));
        *taken = true;
    }
}

Auth ParseAuthenticationType(const std::string& text)
{
    const std::string name = LowerCaseASCII(text);
    if (name == "kerberos_v4") {
        return SecurityOptions::auth_KerberosV4;
    }
    if (name == "gssapi") {
        return SecurityOptions::auth_GSSAPI;
    }
    if (name == "tls") {
        return SecurityOptions::auth_TLS;
    }
    return SecurityOptions::auth_Plain;
}

Prot ParseProtectionType(const std::string& text)
{
    const std::string letter = LowerCaseASCII(text);
    if (letter == "c") {
        return SecurityOptions::prot_Clear;
    }
    if (letter == "s") {
        return SecurityOptions::prot_Safe;
    }
    if (letter == "e") {
        return SecurityOptions::prot_Confidential;
    }
    return SecurityOptions::prot_Private;
}

std::optional<URLParseError> RemoteItemSpec::TryParseURL(const std::string& url,
                                                         std::vector<const IProtocol*> inProtocols,
                                                         std::string& scheme, std::string& user,
                                                         std::optional<std::string>& password, std::string& host,
                                                         std::string& portText, std::string& path,
                                                         SecurityOptionsPtr& options)
{
    BOOST_ASSERT(inProtocols.size() == 3 or inProtocols.size() == 2 or inProtocols.size() == 0);
    const bool web = inProtocols.size() == 2;
    if (inProtocols.size() == 3) {
        BOOST_ASSERT(inProtocols[0] == &IProtocol::FTP);
        BOOST_ASSERT(inProtocols[1] == &IProtocol::FTPS);
        BOOST_ASSERT(inProtocols[2] == &IProtocol::SFTP);
    } else if (web) {
        BOOST_ASSERT(inProtocols[0] == &IProtocol::HTTP);
        BOOST_ASSERT(inProtocols[1] == &IProtocol::HTTPS);
    }

    CallState state;
    CallRules rules(state, scheme, user, host, portText, path);

    // Only the text before an embedded NUL is judged.
    const Iterator first = url.data();
    const Iterator last = std::find(first, url.data() + url.size(), '\0');
    const bool parsed = sp::parse(first, last, web ? rules.webAddress : rules.fileTransferAddress).full;

    scheme = LowerCaseASCII(scheme);
    if (scheme == "x-ftps") {
        scheme = "ftps";
    }

    // User and "@" means an empty password, user, ":" and "@" means none:
    // the reverse of RFC 1738's reading, and what the address builder writes.
    if (user.empty()) {
        password.reset();
    } else if (!state.passwordText.empty()) {
        password = state.passwordText;
    } else if (state.passwordMarker.empty()) {
        password = std::string();
    } else {
        password.reset();
    }

    if (!state.authenticationTaken) {
        if (scheme == "sftp") {
            state.authentication = SecurityOptions::auth_SSH;
            state.protection = SecurityOptions::prot_SSH;
        } else if (scheme == "https") {
            state.authentication = SecurityOptions::auth_TLS;
            state.protection = SecurityOptions::prot_Private;
        } else if (scheme == "ftps") {
            state.authentication = SecurityOptions::auth_TLS;
        }
    }
    if (scheme == "ftps" && !state.protectionTaken) {
        state.protection = SecurityOptions::prot_Private;
    }
    options = boost::make_shared<SecurityOptions>(state.authentication, state.protection);

    if (parsed) {
        return std::nullopt;
    }
    return *state.errorSlot;
}
