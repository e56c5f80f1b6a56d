#pragma once
#include "platform/instance/InstanceSocket.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

// Marks a document as open for editing in this program, so that no other run of the program by
// the user opens it too, by any of its names. The mark is two locks (flock) on files in the
// user's socket folder: one named after a hash of the document's canonical path, and one named
// after the document's file itself (its device and inode), which every name of the file shares:
// a hard link, the path through a bind mount, a new name the file was given. The locks end with
// the object, or with the process however it ends. The lock files are not the document: a save
// replaces the document's file, and a lock on it would go with the file; for the same reason
// the lock of the file is taken anew after a save (followFile). The lock files say which
// program holds them and where that program can be reached (its own socket), so that another
// program asked to open the document can send the request on instead.
class DocumentLock {
public:
    enum class State {
        Held,          // this object holds the document
        HeldElsewhere, // another process holds it; holderSocket() says where it can be reached
        Failed,        // the mark could not be made; error() says why
    };

    // What every name of a file shares, and no other file: its device and inode, and when it
    // was made (nanoseconds since 1970; 0 where the file system does not keep it), so that a new
    // file given the inode of a deleted one is another file.
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
        std::int64_t born = 0;
        bool operator==(const FileId&) const = default;
    };
    // The file that path names now, symbolic links followed; none when there is none.
    static std::optional<FileId> fileOf(const std::string& path);

    // Takes the locks of the document at documentPath (canonical) in folder, for the program
    // that can be reached at ownSocketName in that folder (empty: nowhere): the path's, and,
    // when the file exists, the file's. When another program holds either, neither is held.
    DocumentLock(const InstanceSocket::Folder& folder, const std::string& documentPath,
                 const std::string& ownSocketName);
    // Lets the document go: each lock file is removed while it is still locked, then unlocked.
    ~DocumentLock();
    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;

    State state() const { return m_state; }
    // The socket name of the program that holds the document; empty when it gave none.
    const std::string& holderSocket() const { return m_holderSocket; }
    const std::string& error() const { return m_error; }

    // After the document's file has been written anew (a save renames a new file over the old
    // one): holds the file that the path names now, and lets the one before go. False when the
    // new file's lock cannot be had: another program holds it (holderSocket() says which) or it
    // cannot be made (error() says why); the path stays held either way.
    bool followFile();

    // The lock files' names: "document-<16 hexadecimal digits>.lock" for a document's path,
    // "document-<device>-<inode>-<made>.lock" (hexadecimal) for its file.
    static std::string fileName(const std::string& documentPath);
    static std::string fileName(const FileId& file);

    // Removes the lock files in folder that no process holds: those of programs that ended
    // without letting their documents go (killed, or their display gone).
    static void removeLeft(const InstanceSocket::Folder& folder);

private:
    // Takes the lock of the file the document's path names now, unless it is held already, and
    // lets the one held before go.
    State holdFile();

    InstanceSocket::Folder m_folder;
    std::string m_documentPath;
    std::string m_ownSocketName;
    int m_pathFd = -1;
    int m_fileFd = -1;
    std::optional<FileId> m_file; // the file whose lock m_fileFd holds
    State m_state = State::Failed;
    std::string m_holderSocket;
    std::string m_error;
};
