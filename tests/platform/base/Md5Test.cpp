/*
 * Hashes fixed texts with Md5::hex and compares each result with its known digest in lowercase
 * hex.
 */
#include "platform/base/Md5.h"

#include <gtest/gtest.h>

#include <string>

// The test suite of RFC 1321, and texts whose padding ends just before, at and after a block's
// end (55, 56 and 64 bytes).
TEST(Md5, TheDigestsOfTheReferenceSuiteAndOfEveryPaddingCase)
{
    // Padding adds one byte and an 8-byte length: 55 + 1 + 8 = 64 fills one block exactly, 56
    // spills into a second, and 64 needs a whole block of padding.
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
        {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
        {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
    };
    // A mismatch doesn't end the loop, and the byte count names the failing case, since no two
    // texts share a length.
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(Md5::hex(text), digest) << text.size() << " bytes";
}
