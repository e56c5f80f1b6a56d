#pragma once
#include "platform/base/Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The PNG file of an icon dragged out of its window onto a folder: its name, the window's
// title, "-" and the icon's width, and when the folder holds that name already the first free
// of "-1", "-2" …; and the answer to a file manager that asks for it by X's direct-save
// protocol.
namespace DragOutFile {

// The name without its number and suffix: "<title>-<width>". A "/" in the title, which no file
// name may hold, becomes "-"; a title too long for a file name is cut at the start of a
// character, so that every numbered name fits in the 255 bytes a file name may have.
std::string baseName(std::string_view title, std::int32_t width);

// The name tried n-th: "<base>.png" first (n = 0), then "<base>-1.png", "<base>-2.png" …
std::string numberedName(std::string_view base, std::uint32_t n);

// Writes png into folder under the first numbered name of base that nothing in the folder
// holds (a file, a folder or a link of that name), never overwriting: a folder holding
// Logo-128.png and Logo-128-1.png gets Logo-128-2.png. The file appears complete under its
// name. Returns the name written. Fails with a sentence for the user when the folder cannot be
// written; nothing is left in it then.
Result<std::string> writeIntoFolder(const std::string& folder, std::string_view base,
                                    std::span<const std::uint8_t> png);

// The answers of X's direct-save protocol: the file is written (Success); the source cannot
// write there, and the target may take the file's data by another type and write it itself
// (Failure); the file could not be written, and the target should try nothing else (Error).
enum class Answer : char { Success = 'S', Failure = 'F', Error = 'E' };

// Why a direct save wrote no file: the answer for the target (Failure or Error) and, for an
// Error, a sentence for the user.
struct NotSaved {
    Answer answer;
    std::string error;
};

// Answers a target that asks for the file by the direct-save protocol, giving uri, the file
// URI where it wants the file, escaped or as the path is (localPathOfFileUriInFolder): the file
// goes into the folder of that URI under the first free name of base (the name the URI ends
// in, the target's, is not used). Returns the path of the file written (the answer Success). A
// URI of another machine or one that names no local path is a Failure; a folder that cannot be
// written is an Error, with the sentence.
Result<std::string, NotSaved> directSave(std::string_view uri, std::string_view hostName, std::string_view base,
                                         std::span<const std::uint8_t> png);

// The answer to the target for the outcome of directSave.
Answer answerOf(const Result<std::string, NotSaved>& saved);

} // namespace DragOutFile
