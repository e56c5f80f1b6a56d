#pragma once
#include "platform/instance/InstanceSocket.h"

#include <string>

// Marks a document as open for editing in this program, so that no other run of the program by
// the user opens it too: a lock (flock) on a file in the user's socket folder named after a hash
// of the document's canonical path. The lock ends with the object, or with the process however it
// ends. The file is not the document: a save replaces the document's file, and a lock on it
// would go with the file. The file says which program holds the lock and where that program
// can be reached (its own socket), so that another program asked to open the document can
// send the request on instead.
class DocumentLock {
public:
    enum class State {
        Held,          // this object holds the document
        HeldElsewhere, // another process holds it; holderSocket() says where it can be reached
        Failed,        // the mark could not be made; error() says why
    };

    // Takes the lock of the document at documentPath (canonical) in folder, for the program
    // that can be reached at ownSocketName in that folder (empty: nowhere).
    DocumentLock(const InstanceSocket::Folder& folder, const std::string& documentPath,
                 const std::string& ownSocketName);
    // Lets the document go: the file is removed while it is still locked, then unlocked.
    ~DocumentLock();
    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;

    State state() const { return m_state; }
    // The socket name of the program that holds the document; empty when it gave none.
    const std::string& holderSocket() const { return m_holderSocket; }
    const std::string& error() const { return m_error; }

    // The lock file's name for a document: "document-<16 hexadecimal digits>.lock".
    static std::string fileName(const std::string& documentPath);

private:
    std::string m_path;
    std::string m_shownPath;
    int m_fd = -1;
    State m_state = State::Failed;
    std::string m_holderSocket;
    std::string m_error;
};
