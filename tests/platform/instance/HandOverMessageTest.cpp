#include "platform/instance/HandOverMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using HandOver::ReadState;

namespace {

// The files that a run of messages hands over, in order; fails the test on a message that is
// not complete.
std::vector<std::string> filesOf(const std::vector<std::string>& messages)
{
    std::vector<std::string> files;
    for (const std::string& message : messages) {
        EXPECT_LE(message.size(), HandOver::MaxMessageBytes);
        const HandOver::ReadResult read = HandOver::readMessage(message);
        EXPECT_EQ(read.state, ReadState::Complete) << read.error;
        files.insert(files.end(), read.files.begin(), read.files.end());
    }
    return files;
}

} // namespace

TEST(HandOverMessage, FilesArriveAbsoluteAndInOrderWhateverTheirNames)
{
    const std::vector<std::string> named = {
        "doc.qlr", "/pictures/a.png", "sub/../b.png", "line\nbreak.png", "back\\slash\\n.png", "/caf\xC3\xA9 \xFF.png",
        ""};
    const HandOver::Encoded encoded = HandOver::encodeFiles(named, "/home/ann");
    ASSERT_EQ(encoded.messages.size(), 1u);
    EXPECT_TRUE(encoded.tooLong.empty());
    // One line a path: the line break inside a name is written as an escape.
    EXPECT_EQ(encoded.messages[0].substr(0, 34), "/home/ann/doc.qlr\n/pictures/a.png\n");
    EXPECT_NE(encoded.messages[0].find("/home/ann/line\\nbreak.png\n"), std::string::npos);
    EXPECT_EQ(filesOf(encoded.messages),
              (std::vector<std::string>{"/home/ann/doc.qlr", "/pictures/a.png", "/home/ann/sub/../b.png",
                                        "/home/ann/line\nbreak.png", "/home/ann/back\\slash\\n.png",
                                        "/caf\xC3\xA9 \xFF.png", "/home/ann/"}));
    EXPECT_EQ(filesOf(HandOver::encodeFiles({"x.png"}, "/").messages), std::vector<std::string>{"/x.png"});
}

TEST(HandOverMessage, NoFilesAskForANewWindow)
{
    const HandOver::Encoded encoded = HandOver::encodeFiles({}, "/home/ann");
    ASSERT_EQ(encoded.messages, std::vector<std::string>{"\n"});
    const HandOver::ReadResult read = HandOver::readMessage("\n");
    EXPECT_EQ(read.state, ReadState::Complete);
    EXPECT_TRUE(read.files.empty());
}

// More paths than one message may carry go in several messages, none longer than the bound;
// a path longer than a whole message is left out and named (no Linux file has one).
TEST(HandOverMessage, ManyFilesGoInSeveralMessagesAndAPathTooLongIsLeftOut)
{
    std::vector<std::string> files;
    for (int i = 0; i < 1000; ++i)
        files.push_back("/pictures/" + std::string(100, 'a' + i % 26) + std::to_string(i) + ".png");
    const std::string huge = "/" + std::string(HandOver::MaxMessageBytes, 'h');
    files.insert(files.begin() + 500, huge);
    const HandOver::Encoded encoded = HandOver::encodeFiles(files, "/");
    EXPECT_EQ(encoded.messages.size(), 2u);
    EXPECT_EQ(encoded.tooLong, std::vector<std::string>{huge});
    files.erase(files.begin() + 500);
    EXPECT_EQ(filesOf(encoded.messages), files);

    // Only names too long: no message at all, rather than a request for a new window.
    const HandOver::Encoded none = HandOver::encodeFiles({huge}, "/");
    EXPECT_TRUE(none.messages.empty());
    EXPECT_EQ(none.tooLong.size(), 1u);
}

TEST(HandOverMessage, AMessageIsTakenWholeOrRefused)
{
    const std::string longest(HandOver::MaxMessageBytes, '/');
    const struct {
        std::string received;
        ReadState state;
        const char* error;
    } cases[] = {
        {"", ReadState::Incomplete, ""},
        {"/a.png\n", ReadState::Incomplete, ""},
        {"/a.png\n/b", ReadState::Incomplete, ""},
        {"/a.png\n/b.png\n\n", ReadState::Complete, ""},
        {"a.png\n\n", ReadState::Refused, "a line is not an absolute path"},
        {"/a.png\n\n/b.png\n\n", ReadState::Refused, "bytes follow the end of the message"},
        {"\n\n", ReadState::Refused, "bytes follow the end of the message"},
        {std::string("/a\0b.png\n\n", 10), ReadState::Refused, "a path holds a NUL byte"},
        {"/a\\t.png\n\n", ReadState::Refused, "a path holds a backslash that is neither \"\\\\\" nor \"\\n\""},
        {"/a\\\n\n", ReadState::Refused, "a path holds a backslash that is neither \"\\\\\" nor \"\\n\""},
        // The bound holds before the end has come: a peer cannot make the program keep more.
        {longest + "/", ReadState::Refused, "the message is longer than 65536 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.received.substr(0, 40));
        const HandOver::ReadResult read = HandOver::readMessage(c.received);
        EXPECT_EQ(read.state, c.state);
        EXPECT_EQ(read.error, c.error);
        if (c.state != ReadState::Complete) {
            EXPECT_TRUE(read.files.empty());
        }
    }
    EXPECT_EQ(HandOver::readMessage("/a.png\n/b.png\n\n").files, (std::vector<std::string>{"/a.png", "/b.png"}));
}
