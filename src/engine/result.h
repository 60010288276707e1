#pragma once
// A value or an error message: how engine functions report failure. No exception crosses a
// library boundary.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace ql::engine {

struct Error {
    std::string message; // UTF-8, for the caller to show or print
};

template <typename T> class Result {
public:
    Result(T value)
        : m_v(std::move(value))
    {
    }
    Result(Error error)
        : m_v(std::move(error))
    {
    }

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }
    T &value() { return std::get<0>(m_v); }
    const T &value() const { return std::get<0>(m_v); }
    T &operator*() { return value(); }
    const T &operator*() const { return value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    const std::string &error() const { return std::get<1>(m_v).message; }

private:
    std::variant<T, Error> m_v;
};

// An operation that gives nothing back but may fail: `return {};` on success.
template <> class Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error))
    {
    }

    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    const std::string &error() const { return m_error->message; }

private:
    std::optional<Error> m_error;
};

} // namespace ql::engine
