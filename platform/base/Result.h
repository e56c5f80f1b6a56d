#pragma once
#include <concepts>
#include <optional>
#include <string>
#include <utility>
#include <variant>

// The program's one shape for "failed, and why": a function that can fail returns a Result,
// which holds either its value or why it failed (by default a sentence for the user).
//
//     Result<std::string> readName(const std::string& path)
//     {
//         if (path.empty())
//             return Failed{"No file was named."};
//         return std::string("Icons");
//     }
//
//     if (const auto name = readName(path))
//         use(*name);
//     else
//         show(name.why());
//
// Result<void, Why> is the shape of a function that only succeeds (return {};) or fails.
// Asking a failed Result for its value, or a successful one for why, throws
// std::bad_variant_access (std::bad_optional_access for Result<void>).

// Why a function failed, on its way into any Result whose Why it can make.
template <typename Why>
struct Failed {
    Why why;
};
template <typename Why>
Failed(Why) -> Failed<Why>;

template <typename T, typename Why = std::string>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}

    template <typename W>
    requires std::constructible_from<Why, W&&> Result(Failed<W> failed)
        : m_state(std::in_place_index<1>, std::move(failed.why))
    {
    }

    static Result failed(Why why) { return Failed<Why>{std::move(why)}; }

    bool ok() const noexcept { return m_state.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    // The value, or fallback for a caller to which why does not matter.
    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }
    T valueOr(T fallback) && { return ok() ? std::move(*this).value() : std::move(fallback); }

    const Why& why() const { return std::get<1>(m_state); }

private:
    std::variant<T, Why> m_state;
};

template <typename Why>
class [[nodiscard]] Result<void, Why> {
public:
    Result() = default;

    template <typename W>
    requires std::constructible_from<Why, W&&> Result(Failed<W> failed) : m_why(std::in_place, std::move(failed.why)) {}

    static Result failed(Why why) { return Failed<Why>{std::move(why)}; }

    bool ok() const noexcept { return !m_why.has_value(); }
    explicit operator bool() const noexcept { return ok(); }

    const Why& why() const { return m_why.value(); }

private:
    std::optional<Why> m_why;
};
