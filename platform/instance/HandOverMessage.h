#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The message in which a later start of the program hands the files named on its command line
// to the program that runs already (one program runs per user and display): absolute paths,
// one a line, and an empty line that ends the message. A message without a path asks for a
// new untitled window. Within a line a backslash is written "\\" and a line break "\n", so
// that every name a Linux file can have fits on its line. A message is at most
// MaxMessageBytes long: a start with more files than that sends several, one after another.
//
// The running program answers Accepted when it can take the files; the start, if the answer
// came while it still waited, says Confirmed and ends, and only then does the running
// program open the files. A start that gave up waiting runs in the running program's place
// and opens its files itself, so a program that answers late (it was busy or stopped) opens
// nothing of them.
namespace HandOver {

inline constexpr std::size_t MaxMessageBytes = 64 * 1024;

// The running program's answer once it has read a message and can take its files.
inline constexpr std::string_view Accepted = "ok\n";
// The start's word, after Accepted, that it leaves the files to the running program.
inline constexpr std::string_view Confirmed = "go\n";

struct Encoded {
    // The messages, in the order of the files.
    std::vector<std::string> messages;
    // Files left out because their path alone is longer than a message may be (no file on
    // Linux has such a path).
    std::vector<std::string> tooLong;
};

// The messages that hand over files, in order. A relative path is taken from workingFolder
// (an absolute path). No files gives the one message that asks for a new window; files that
// are all too long give no message.
Encoded encodeFiles(const std::vector<std::string>& files, std::string_view workingFolder);

enum class ReadState {
    Incomplete, // the end has not arrived yet
    Complete,   // files holds the paths, in order (none: a new window)
    Refused,    // error says what is wrong; nothing of the message is to be used
};

struct ReadResult {
    ReadState state = ReadState::Incomplete;
    std::vector<std::string> files;
    std::string error;
};

// Reads what has arrived of one message so far. A message is refused when it is longer than
// MaxMessageBytes, when a line is not an absolute path (a relative or empty path, a NUL byte,
// an escape other than "\\" and "\n") or when anything follows its end.
ReadResult readMessage(std::string_view received);

} // namespace HandOver
