/*
 * Covers the two halves of handing files from one start of the program to another: the messages
 * that carry the paths and the Unix socket that receives them. The message tests encode paths
 * against a working folder and read them back, with the size bound and the refusals in between.
 * The socket tests use real folders, lock files and sockets. They settle what the socket is
 * called, which folder may hold it, who has the start lock, and whose socket file may be removed.
 */
#include "platform/core/HandOverMessage.h"
#include "platform/core/InstanceSocket.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using handover::ReadState;

namespace {

// The files that a run of messages hands over, in order; fails the test on a message that is
// not complete.
std::vector<std::string> filesOf(const std::vector<std::string>& messages)
{
    std::vector<std::string> files;
    for (const std::string& message : messages) {
        // These are EXPECT and not ASSERT because a fatal assertion returns without a value, which
        // a function returning a vector cannot do.
        EXPECT_LE(message.size(), handover::MaxMessageBytes);
        const handover::ReadResult read = handover::readMessage(message);
        EXPECT_EQ(read.state, ReadState::Complete) << read.error;
        files.insert(files.end(), read.files.begin(), read.files.end());
    }
    return files;
}

} // namespace

TEST(HandOverMessage, FilesArriveAbsoluteAndInOrderWhateverTheirNames)
{
    // The byte \xFF is not valid UTF-8, and it must come through unchanged, since a Linux path is
    // bytes and not text. The empty name at the end joins to the folder and a slash.
    const std::vector<std::string> named = {
        "doc.qlr", "/pictures/a.png", "sub/../b.png", "line\nbreak.png", "back\\slash\\n.png",
        "/caf\xC3\xA9 \xFF.png", ""};
    const handover::Encoded encoded = handover::encodeFiles(named, "/home/ann");
    ASSERT_EQ(encoded.messages.size(), 1u);
    EXPECT_TRUE(encoded.tooLong.empty());
    // One line a path: the line break inside a name is written as an escape.
    EXPECT_EQ(encoded.messages[0].substr(0, 34), "/home/ann/doc.qlr\n/pictures/a.png\n");
    // The message holds a backslash and an n here, two bytes for one line break. The name that
    // really contains a backslash before an n must not be read back as a line break, which is why
    // a backslash is itself written twice.
    EXPECT_NE(encoded.messages[0].find("/home/ann/line\\nbreak.png\n"), std::string::npos);
    EXPECT_EQ(filesOf(encoded.messages),
              (std::vector<std::string>{"/home/ann/doc.qlr", "/pictures/a.png", "/home/ann/sub/../b.png",
                                        "/home/ann/line\nbreak.png", "/home/ann/back\\slash\\n.png",
                                        "/caf\xC3\xA9 \xFF.png", "/home/ann/"}));
    // A folder that already ends in a slash gets no second one: "/" and "x.png" give "/x.png", not
    // "//x.png".
    EXPECT_EQ(filesOf(handover::encodeFiles({"x.png"}, "/").messages), std::vector<std::string>{"/x.png"});
}

TEST(HandOverMessage, NoFilesAskForANewWindow)
{
    const handover::Encoded encoded = handover::encodeFiles({}, "/home/ann");
    // A message is its path lines followed by an empty line, so without files only that empty line
    // is left.
    ASSERT_EQ(encoded.messages, std::vector<std::string>{"\n"});
    const handover::ReadResult read = handover::readMessage("\n");
    EXPECT_EQ(read.state, ReadState::Complete);
    EXPECT_TRUE(read.files.empty());
}

// More paths than one message may carry go in several messages, none longer than the bound;
// a path longer than a whole message is left out and named (no Linux file has one).
TEST(HandOverMessage, ManyFilesGoInSeveralMessagesAndAPathTooLongIsLeftOut)
{
    std::vector<std::string> files;
    // A path and its line break take 10 + 100 + 1 to 3 + 4 + 1 bytes, 116 to 118 in all. The
    // thousand make 117890 bytes, more than one message of 65536 and less than two.
    for (int i = 0; i < 1000; ++i)
        files.push_back("/pictures/" + std::string(100, 'a' + i % 26) + std::to_string(i) + ".png");
    const std::string huge = "/" + std::string(handover::MaxMessageBytes, 'h');
    // It goes in the middle, so that the paths on both sides of it must still arrive in order once
    // it is left out.
    files.insert(files.begin() + 500, huge);
    const handover::Encoded encoded = handover::encodeFiles(files, "/");
    EXPECT_EQ(encoded.messages.size(), 2u);
    EXPECT_EQ(encoded.tooLong, std::vector<std::string>{huge});
    files.erase(files.begin() + 500);
    EXPECT_EQ(filesOf(encoded.messages), files);

    // Only names too long: no message at all, rather than a request for a new window.
    const handover::Encoded none = handover::encodeFiles({huge}, "/");
    EXPECT_TRUE(none.messages.empty());
    EXPECT_EQ(none.tooLong.size(), 1u);
}

TEST(HandOverMessage, AMessageIsTakenWholeOrRefused)
{
    // Slashes make this a valid start of an absolute path, so the length alone can be the reason
    // for the refusal below.
    const std::string longest(handover::MaxMessageBytes, '/');
    // One line break ends a path, a second one straight after it ends the message, and anything
    // more is refused. In "\n\n" the first break already ends an empty message, so the second is a
    // byte too many. Incomplete means that more bytes may still come, so it carries no error. The
    // NUL case gives its length, 10, because a bare literal would stop at the NUL.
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
        // Cut to 40 characters so that a failure does not print the longest case, which has 65537.
        SCOPED_TRACE(c.received.substr(0, 40));
        const handover::ReadResult read = handover::readMessage(c.received);
        EXPECT_EQ(read.state, c.state);
        EXPECT_EQ(read.error, c.error);
        if (c.state != ReadState::Complete) {
            EXPECT_TRUE(read.files.empty());
        }
    }
    EXPECT_EQ(handover::readMessage("/a.png\n/b.png\n\n").files, (std::vector<std::string>{"/a.png", "/b.png"}));
}

TEST(InstanceSocket, TheSocketIsNamedByPlatformAndDisplayInTheUsersRuntimeFolder)
{
    // The screen number after the display goes, as ":0.1" and ":0" are one X display, but the dot
    // inside a host name stays. Slashes and spaces turn into underscores, which keeps the name a
    // single path component. An empty display leaves out its dash too.
    const struct {
        const char* platform;
        const char* display;
        const char* name;
    } cases[] = {
        {"xcb", ":0", "quillary-xcb-:0"},
        {"xcb", ":0.1", "quillary-xcb-:0"},
        {"xcb", "localhost:10.0", "quillary-xcb-localhost:10"},
        {"xcb", "host.example:1", "quillary-xcb-host.example:1"},
        {"wayland", "wayland-0", "quillary-wayland-wayland-0"},
        {"wayland", "/run/user/1000/wayland-1", "quillary-wayland-_run_user_1000_wayland-1"},
        {"offscreen", "", "quillary-offscreen"},
        {"xcb", "a b/c", "quillary-xcb-a_b_c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(instancesocket::socketName(c.platform, c.display), c.name) << c.display;

    EXPECT_EQ(instancesocket::socketFolder("/run/user/1000", 1000), "/run/user/1000");
    // No folder, an empty one and a relative one are treated alike: the fallback under /tmp
    // carries the user id. The cast is needed because nullptr beside string literals gives the
    // list no common type.
    for (const char* unset : {static_cast<const char*>(nullptr), "", "run/user/1000"})
        EXPECT_EQ(instancesocket::socketFolder(unset, 1000), "/tmp/quillary-1000");
}

TEST(InstanceSocket, OnlyAFolderOfTheUsersOwnClosedToOthersMayHoldTheSocket)
{
    TempDir dir;
    const uid_t me = ::geteuid();
    const fs::path made = dir.path / "runtime";
    EXPECT_EQ(instancesocket::preparePrivateFolder(made.string(), me), "");
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(instancesocket::preparePrivateFolder(made.string(), me), ""); // there already

    fs::create_directory(dir.path / "open");
    fs::permissions(dir.path / "open", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // The link leads to a folder that passes on its own, so its refusal shows that a link is not
    // followed.
    fs::create_symlink(made, dir.path / "link");
    { std::FILE* f = std::fopen((dir.path / "file").c_str(), "w"); std::fclose(f); }
    // Giving a folder to another user needs root, so the test asks on behalf of user me + 1
    // instead. The last case shows that a missing parent is not made along the way.
    const struct {
        fs::path folder;
        uid_t uid;
        std::string error;
    } refused[] = {
        {dir.path / "open", me, "the folder " + (dir.path / "open").string() + " is open to other users"},
        {dir.path / "link", me, (dir.path / "link").string() + " is not a folder"},
        {dir.path / "file", me, (dir.path / "file").string() + " is not a folder"},
        {made, me + 1, "the folder " + made.string() + " belongs to another user"},
        {dir.path / "missing" / "runtime", me,
         "the folder " + (dir.path / "missing" / "runtime").string() + " cannot be made: no such file or directory"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(instancesocket::preparePrivateFolder(c.folder.string(), c.uid), c.error);
}

TEST(InstanceSocket, OneStartAtATimeHoldsTheLock)
{
    TempDir dir;
    const std::string path = (dir.path / "quillary-offscreen.lock").string();
    {
        const instancesocket::StartLock first(path, 0);
        ASSERT_TRUE(first.locked()) << first.error();
        // The same process asks again while first holds the lock, and it must be refused like any
        // other once the wait runs out. The end of the block releases the lock, so the later
        // attempt succeeds with a wait of 0.
        const instancesocket::StartLock second(path, 50);
        EXPECT_FALSE(second.locked());
        EXPECT_EQ(second.error(), "another start held the lock file " + path + " for too long");
    }
    const instancesocket::StartLock after(path, 0);
    EXPECT_TRUE(after.locked()) << after.error();
}

namespace {

// Connects to the socket at path; true when a listener took the connection.
bool connectsTo(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zero-filled and its last byte is never copied over, so the path ends in a NUL
    // whatever its length.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

// The socket takes the place of one that a killed program left, in one step and closed to
// others; when the program ends, it removes the socket only if no later start has put its
// own in its place (one that found the program not answering).
TEST(InstanceSocket, TheSocketReplacesAStaleOneAndIsRemovedOnlyWhileItIsOurs)
{
    TempDir dir;
    const std::string path = (dir.path / "quillary-offscreen").string();
    {
        const instancesocket::ListeningSocket killed = instancesocket::listenAt(path);
        ASSERT_GE(killed.fd, 0) << killed.error;
        ::close(killed.fd); // the file stays, and nobody listens
    }
    EXPECT_FALSE(connectsTo(path));

    const instancesocket::ListeningSocket first = instancesocket::listenAt(path);
    ASSERT_GE(first.fd, 0) << first.error;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // Linux asks for write permission on the socket file to connect, so 0600 keeps other ordinary
    // users out.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(connectsTo(path));

    // The name now leads to the second socket, while the first is still open without a name.
    // Removing by path alone would take away the second's, so removeIfOurs is given the socket it
    // is meant for.
    const instancesocket::ListeningSocket second = instancesocket::listenAt(path);
    ASSERT_GE(second.fd, 0) << second.error;
    instancesocket::removeIfOurs(path, first);
    EXPECT_TRUE(connectsTo(path)); // the second's, still there
    instancesocket::removeIfOurs(path, second);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(fs::directory_iterator(dir.path), fs::directory_iterator()); // nothing else left
    ::close(first.fd);
    ::close(second.fd);

    // A Unix socket address has room for 108 bytes of path on Linux, and the last component alone
    // has 120.
    const std::string tooLong = (dir.path / std::string(120, 'n')).string();
    const instancesocket::ListeningSocket none = instancesocket::listenAt(tooLong);
    EXPECT_EQ(none.fd, -1);
    EXPECT_EQ(none.error, "the socket " + tooLong + " cannot be made: file name too long");
}

TEST(InstanceSocket, APeerIsKnownByItsUserId)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    EXPECT_EQ(instancesocket::peerUserId(ends[0]), ::geteuid());
    ::close(ends[0]);
    ::close(ends[1]);
    // A bad descriptor gives no id at all, so it cannot be taken for some user's.
    EXPECT_EQ(instancesocket::peerUserId(-1), std::nullopt);
}
