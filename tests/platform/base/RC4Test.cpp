/*
 * Checks the RC4 cipher against fixed cipher texts, in a round trip, and with an empty key.
 */
#include "platform/base/RC4.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace {
std::span<const std::uint8_t> bytes(std::string_view text)
{
    // The span only views the text, which must outlive it.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string hex(const std::vector<std::uint8_t>& data)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t b : data) {
        // High half first, so 0xF3 becomes "F3".
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}
} // namespace

TEST(RC4, KnownAnswers)
{
    EXPECT_EQ(hex(rc4Crypt(bytes("Key"), bytes("Plaintext"))), "BBF316E8D940AF0AD3");
    EXPECT_EQ(hex(rc4Crypt(bytes("Secret"), bytes("Attack at dawn"))), "459448701A190F4FA514250A38D4");
    EXPECT_TRUE(rc4Crypt(bytes("Key"), {}).empty());
}

TEST(RC4, DecipheringTheCipherTextGivesTheDataBack)
{
    const std::string data(1000, '\xA5');
    const auto cipher = rc4Crypt(bytes("a key longer than nothing"), bytes(data));
    // Deciphering is the same call, because RC4 combines data and key stream by XOR and each call
    // restarts the stream from the key.
    const auto plain = rc4Crypt(bytes("a key longer than nothing"), cipher);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), data);
}

TEST(RC4, RefusesAnEmptyKey)
{
    // The key schedule takes indexes modulo the key length, which zero would make undefined.
    EXPECT_THROW(rc4Crypt({}, bytes("Plaintext")), std::invalid_argument);
}
