#pragma once
#include <stdexcept>
#include <string>

// Raised when bytes are not a well-formed block container. what() is the sentence for the
// user, "not a valid Quillary document"; detail() says what was wrong, for tests and logs.
class InvalidDocumentError : public std::runtime_error {
public:
    static constexpr const char* Message = "not a valid Quillary document";

    explicit InvalidDocumentError(std::string detail) : std::runtime_error(Message), m_detail(std::move(detail)) {}

    const std::string& detail() const noexcept { return m_detail; }

private:
    std::string m_detail;
};
