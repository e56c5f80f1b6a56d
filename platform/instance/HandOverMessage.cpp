/*
 * Turns file names into hand-over messages and turns received bytes back into paths. encodeFiles
 * makes each name absolute, escapes it into one line and packs the lines into messages within the
 * size limit. readMessage reverses this line by line and keeps no state between calls, so its
 * caller passes everything received so far each time. Escaping leaves a raw line break only at
 * line ends, which is why both directions can split on it.
 */
#include "platform/instance/HandOverMessage.h"

namespace HandOver {

namespace {

std::string absolutePath(const std::string& file, std::string_view workingFolder)
{
    if (!file.empty() && file.front() == '/')
        return file;
    std::string path(workingFolder);
    // A folder of "/" gets no second slash; "." and ".." parts stay as they are.
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + file;
}

// The path's line, with its line break.
std::string encodeLine(const std::string& path)
{
    std::string line;
    line.reserve(path.size() + 1);
    for (const char c : path) {
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    line += '\n';
    return line;
}

// Decodes one line (without its line break) into *path; returns an error sentence, empty
// when the line is an absolute path.
std::string decodeLine(std::string_view line, std::string* path)
{
    // The line must not be empty, as front() needs a character; readMessage takes an empty line as
    // the end before it calls this.
    if (line.front() != '/')
        return "a line is not an absolute path";
    path->clear();
    path->reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\0')
            return "a path holds a NUL byte";
        if (c != '\\') {
            *path += c;
            continue;
        }
        if (i + 1 == line.size() || (line[i + 1] != '\\' && line[i + 1] != 'n'))
            return "a path holds a backslash that is neither \"\\\\\" nor \"\\n\"";
        *path += line[++i] == 'n' ? '\n' : '\\';
    }
    return {};
}

} // namespace

Encoded encodeFiles(const std::vector<std::string>& files, std::string_view workingFolder)
{
    Encoded encoded;
    if (files.empty()) {
        encoded.messages.push_back("\n");
        return encoded;
    }
    std::string message;
    for (const std::string& file : files) {
        const std::string line = encodeLine(absolutePath(file, workingFolder));
        // Every message keeps room for its closing empty line.
        if (line.size() + 1 > MaxMessageBytes) {
            encoded.tooLong.push_back(file);
            continue;
        }
        // With 40000 bytes gathered, a line of 30000 would make 70001, over 65536, so the gathered
        // lines go out first. An empty message never gets here, since the line alone fits.
        if (message.size() + line.size() + 1 > MaxMessageBytes) {
            encoded.messages.push_back(message + '\n');
            message.clear();
        }
        message += line;
    }
    // When every file was too long nothing is sent, because a lone line break would ask for a new
    // window.
    if (!message.empty())
        encoded.messages.push_back(message + '\n');
    return encoded;
}

ReadResult readMessage(std::string_view received)
{
    ReadResult result;
    const auto refuse = [&](std::string error) {
        result.state = ReadState::Refused;
        result.files.clear();
        result.error = std::move(error);
        return result;
    };
    if (received.size() > MaxMessageBytes)
        return refuse("the message is longer than " + std::to_string(MaxMessageBytes) + " bytes");
    std::size_t start = 0;
    for (std::size_t end; (end = received.find('\n', start)) != std::string_view::npos; start = end + 1) {
        const std::string_view line = received.substr(start, end - start);
        if (line.empty()) {
            // In "/a\n\n" the empty line ends at index 3, and 3 + 1 equals the size of 4.
            if (end + 1 != received.size())
                return refuse("bytes follow the end of the message");
            result.state = ReadState::Complete;
            return result;
        }
        std::string path;
        if (std::string error = decodeLine(line, &path); !error.empty())
            return refuse(std::move(error));
        result.files.push_back(std::move(path));
    }
    // Paths decoded so far are dropped; the next call decodes them again from the start.
    result.files.clear();
    return result;
}

} // namespace HandOver
