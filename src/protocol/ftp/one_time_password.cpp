/*
 * Turns a server's challenge and the user's pass phrase into a one-time password. Both entry
 * points read a count and a seed from the challenge, join seed and pass phrase, and hand the text
 * to OneTimePassword, which folds a digest to 8 bytes again and again. They differ in how they
 * parse and in who picks the hash: the challenge itself or the caller. An empty result means that
 * no response was computed.
 */
#include "protocol/ftp/one_time_password.h"

#include "platform/digest.h"

#include <array>
#include <cctype>
#include <cstring>

namespace {

// A server chooses the count; each step is one hash, so a count beyond any
// real sequence would keep the client busy for nothing.
constexpr uint64_t kMaximumSequenceCount = 99999;

using Key = std::array<uint8_t, 8>;
using FoldFunction = void (*)(uint8_t*, size_t);

// XORs the two halves of the 16-byte digest. The digest is a separate object, so writing over the
// very buffer that was hashed does no harm.
template <typename Digest>
void WriteFold(const Digest& digest, uint8_t* buffer)
{
    for (size_t i = 0; i < 8; ++i) {
        buffer[i] = uint8_t(digest[i] ^ digest[i + 8]);
    }
}

// The key of the text, then count more folds of the key's own 8 bytes.
std::string OneTimePassword(const std::string& text, uint64_t count, FoldFunction fold)
{
    std::string working = text;
    // The fold writes 8 bytes, so a shorter text needs room. The length passed on is still that of
    // the text: for "ab" 2 bytes are hashed and the padding is not.
    if (working.size() < 8) working.resize(8, '\0');
    fold(reinterpret_cast<uint8_t*>(working.data()), text.size());
    Key key;
    std::memcpy(key.data(), working.data(), key.size());
    // A count of 99 makes 100 folds in all, with the one above.
    for (uint64_t i = 0; i < count; ++i) {
        fold(key.data(), key.size());
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string response;
    for (uint8_t byte : key) {
        response += kHex[byte >> 4];
        response += kHex[byte & 0xF];
    }
    return response;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The decimal number at position, moving past it; false when it is too
// large to be a sequence count.
bool ReadCount(std::string_view text, size_t& position, uint64_t& count)
{
    count = 0;
    while (position < text.size() && IsDigit(text[position])) {
        count = count * 10 + uint64_t(text[position] - '0');
        // Checked after each digit, so count stays at or below 999999 and cannot overflow, however
        // many digits the server sends.
        if (count > kMaximumSequenceCount) return false;
        ++position;
    }
    return true;
}

}  // namespace

void MD4Fold(uint8_t* buffer, size_t length)
{
    WriteFold(platform::Md4Of(buffer, length), buffer);
}

void MD5Fold(uint8_t* buffer, size_t length)
{
    WriteFold(platform::Md5Of(buffer, length), buffer);
}

std::string ComputeOTPResponse(std::string_view challenge, std::string_view passPhrase)
{
    if (challenge.size() < 7) return {};
    std::string word(challenge.substr(0, 7));
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 may
    // have.
    for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (word != "otp-md4" && word != "otp-md5") return {};
    const FoldFunction fold = word == "otp-md4" ? MD4Fold : MD5Fold;

    // Passes whatever is attached to the name before looking for the count, so "otp-md52 99 ab"
    // gives 99 and not 2.
    size_t i = 7;
    while (i < challenge.size() && !std::isspace(static_cast<unsigned char>(challenge[i]))) ++i;
    while (i < challenge.size() && !IsDigit(challenge[i])) ++i;
    uint64_t count;
    if (!ReadCount(challenge, i, count)) return {};
    while (i < challenge.size() && (challenge[i] == ' ' || challenge[i] == '\t')) ++i;
    std::string seed;
    while (i < challenge.size() && std::isalnum(static_cast<unsigned char>(challenge[i]))) {
        // The seed is hashed in lower case and ends at the first character that is no letter or
        // digit: "Ke1234 ext" gives "ke1234".
        seed += char(std::tolower(static_cast<unsigned char>(challenge[i])));
        ++i;
    }
    return OneTimePassword(seed + std::string(passPhrase), count, fold);
}

std::string ComputeOneTimePasswordResponse(std::string_view challenge, std::string_view passPhrase, bool useMD5)
{
    // Remembers whether a bracket opened before the count, since only then does its closing
    // partner end the seed.
    bool bracket = false, parenthesis = false;
    size_t i = 0;
    while (i < challenge.size() && !IsDigit(challenge[i])) {
        bracket = bracket || challenge[i] == '[';
        parenthesis = parenthesis || challenge[i] == '(';
        ++i;
    }
    uint64_t count;
    if (!ReadCount(challenge, i, count)) return {};
    while (i < challenge.size() && (std::isspace(static_cast<unsigned char>(challenge[i])) || challenge[i] == '/')) ++i;
    std::string_view seed = challenge.substr(i);

    const size_t blank = seed.find(' ');
    const char closing = bracket ? ']' : parenthesis ? ')' : '\0';
    const size_t close = closing ? seed.find(closing) : std::string_view::npos;
    // Whichever comes first ends the seed. In "(s/key 99 ab123) for bob" the parenthesis comes
    // before the blank, and the seed is "ab123".
    if (close != std::string_view::npos && (blank == std::string_view::npos || close < blank)) {
        seed = seed.substr(0, close);
    } else if (blank != std::string_view::npos) {
        seed = seed.substr(0, blank);
    }

    std::string text = std::string(seed) + std::string(passPhrase);
    // Drops the top bit of each byte in seed and pass phrase, so text outside ASCII is hashed in
    // its 7-bit form.
    for (char& c : text) c = char(static_cast<unsigned char>(c) & 0x7F);
    return OneTimePassword(text, count, useMD5 ? MD5Fold : MD4Fold);
}
