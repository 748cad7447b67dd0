#pragma once
// A value or an error: what every fallible call returns. Exceptions never cross a library
// boundary; a caller looks at ok() and takes value() or error().

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace mor {

struct Error {
    std::string message;
    // The number a caller branches on where the failing layer has one (a database engine's
    // error number); 0 for an error told only by its text.
    int32_t number = 0;
};

inline Error MakeError(std::string message) {
    return Error{std::move(message)};
}

inline Error MakeError(int32_t number, std::string message) {
    return Error{std::move(message), number};
}

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const Error& error() const { return std::get<1>(m_state); }

    T value_or(T fallback) const { return ok() ? std::get<0>(m_state) : std::move(fallback); }

private:
    std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return m_error; }

private:
    Error m_error;
    bool m_failed = false;
};

inline Result<void> Ok() {
    return {};
}

} // namespace mor
