/*
 * Builds the address errors and hands out references to them. Every accessor at the end goes
 * through Errors(), whose function-local static constructs the whole table on the first call and
 * returns the same objects afterwards. An entry joins a message and an explanation, both
 * localised, to the URL part they concern, and the constructor adds the help anchor that all
 * entries share.
 */
#include "model/url_parse_errors.h"

#include "core/localized_string.h"

// The anchor passes through LocalizedString like the texts, so a strings table can supply another
// one. The part is kept in mPart, apart from the texts, so it stays the same in every language.
RemoteItemSpec::URLParseError::URLParseError(const std::string& message, const std::string& explanation,
                                             URLPart part)
    : Error(message, explanation, LocalizedString("Concepts:URLs", "URL parse error help book anchor")), mPart(part)
{
}

namespace {

using URLParseError = RemoteItemSpec::URLParseError;

// All ten are made together, in their table's order, the first time any of
// them is needed, so their texts are in the language current at that time.
struct AllErrors {
    URLParseError protocol{
        LocalizedString("the protocol name is invalid", "URL parsing invalid protocol name error message"),
        LocalizedString("The only supported protocols are FTP, FTPS, and SFTP.",
                        "URL parsing invalid protocol name error explanation"),
        part_Protocol};
    // The doubled backslash in the literal puts a single one in the text. The '/', ':' and '@'
    // missing from this list separate the parts of a URL.
    URLParseError username{
        LocalizedString("the username is invalid", "URL parsing invalid username  error message"),
        LocalizedString("A username may only contain digits (0-9), letters (a-z and A-Z), and some punctuation "
                        "(; ? & = % ! * \\ ' ( ) , - $ _ . +).",
                        "URL parsing invalid username error explanation"),
        part_Username};
    URLParseError password{
        LocalizedString("the password is invalid", "URL parsing invalid password error message"),
        LocalizedString("A password may only contain digits (0-9), letters (a-z and A-Z), and some punctuation "
                        "(; ? & = % ! * \\ ' ( ) , - $ _ . +).",
                        "URL parsing invalid password error explanation"),
        part_Password};
    URLParseError hostname{
        LocalizedString("the hostname is invalid", "URL parsing invalid hostname error message"),
        LocalizedString("A hostname may only contain digits (0-9), letters (a-z and A-Z), dashes (-), and dots (.).",
                        "URL parsing invalid hostname error explanation"),
        part_Hostname};
    URLParseError address{
        LocalizedString("the address is invalid", "URL parsing invalid IP address error message"),
        LocalizedString("An address must consist of four numbers between 0 and 255, separated by dots.",
                        "URL parsing invalid IP address error explanation"),
        part_Address};
    // Names the same part as the entry above, so the part alone cannot tell the two apart. It has
    // a text of its own because the remedy differs: use another kind of address rather than
    // correct the numbers.
    URLParseError ipv6Address{
        LocalizedString("IPv6 addresses are not supported", "URL parsing IPv6 address error message"),
        LocalizedString("Use the server's name or its IPv4 address (four numbers between 0 and 255, separated by "
                        "dots).",
                        "URL parsing IPv6 address error explanation"),
        part_Address};
    // Port 0 lies outside the stated range, and 65535 is the largest value that 16 bits hold.
    URLParseError port{
        LocalizedString("the port number is invalid", "URL parsing invalid port number error message"),
        LocalizedString("Port numbers have to be between 1 and 65535, inclusive.",
                        "URL parsing invalid port number error explanation"),
        part_Port};
    // Compared with the username and password lists, this one adds '/', ':' and '@' and leaves out
    // ';'.
    URLParseError path{
        LocalizedString("the path is invalid", "URL parsing invalid path error message"),
        LocalizedString("A path may only contain digits (0-9), letters (a-z and A-Z), and some punctuation "
                        "(/ : @ ? & = % ! * \\ ' ( ) , - $ _ . +).",
                        "URL parsing invalid path error explanation"),
        part_Path};
    URLParseError url{
        LocalizedString("the URL is invalid", "URL parsing invalid URL error message"),
        LocalizedString("A URL must begin with \"ftp://\", \"ftps://\", or \"sftp://\" and can only contain digits, "
                        "letters, and some punctuation.",
                        "URL parsing invalid URL error explanation"),
        part_URL};
    // A decoding failure concerns the address as a whole, so the part is part_URL, as for the
    // entry above.
    URLParseError decoding{
        LocalizedString("the URL cannot be decoded", "URL parsing bad encoding error message"),
        LocalizedString("Try changing your preferred encoding in Ludra preferences.",
                        "URL parsing invalid URL error explanation"),
        part_URL};
};

// The language rules for local statics make the first call safe when several threads arrive
// together: one constructs the table and the others wait. If the construction throws, the next
// call tries again.
const AllErrors& Errors()
{
    static const AllErrors errors;
    return errors;
}

}  // namespace

namespace URLParseErrors {

// The accessors keep AllErrors private to this file. The references they return point into the
// static table and stay valid until static objects are destroyed at exit.
const URLParseError& Protocol() { return Errors().protocol; }
const URLParseError& Username() { return Errors().username; }
const URLParseError& Password() { return Errors().password; }
const URLParseError& Hostname() { return Errors().hostname; }
const URLParseError& Address() { return Errors().address; }
const URLParseError& IPv6Address() { return Errors().ipv6Address; }
const URLParseError& Port() { return Errors().port; }
const URLParseError& Path() { return Errors().path; }
const URLParseError& URL() { return Errors().url; }
const URLParseError& Decoding() { return Errors().decoding; }

}  // namespace URLParseErrors
