#pragma once
// Why an online call came back without what it asked for: its kind, for callers that act on it,
// and a text for the log ("gateway 127.0.0.1:18632: connection refused"). The windows keep
// their own fixed messages; the reason goes beside them.

#include <optional>
#include <string>
#include <utility>

namespace ql::net {

enum class FailureKind {
    Unreachable, // no answer: refused, timed out, broken off, or nothing that could be sent
    Cancelled, // the caller gave up
    Refused, // the gateway answered with a refusal (a negative number)
    NotRead, // an answer, but not the one expected (a record that is not one row, an insert not done)
};

struct Failure {
    FailureKind kind = FailureKind::Unreachable;
    std::string text;
};

inline const char *kindName(FailureKind kind)
{
    switch (kind) {
    case FailureKind::Unreachable:
        return "unreachable";
    case FailureKind::Cancelled:
        return "cancelled";
    case FailureKind::Refused:
        return "refused";
    case FailureKind::NotRead:
        return "not read";
    }
    return "failure";
}

// The reason as the log and a box's details give it: "unreachable: gateway 127.0.0.1:9: …".
inline std::string describe(const Failure &failure)
{
    return std::string(kindName(failure.kind)) + ": " + failure.text;
}

// A call that always gives a value, as the program reads it (the empty reading when the call
// failed), and says why when it failed.
template <typename T> struct Reply {
    T value {};
    std::optional<Failure> failure;
    // What the answer said beside its body ("HTTP status 500"): the reason a reading of it
    // may then fail for.
    std::string aside {};
    bool ok() const { return !failure.has_value(); }
};

// A call that gives its data or a failure, never both.
template <typename T> class Fetched {
public:
    Fetched(T data)
        : m_data(std::move(data))
    {
    }
    Fetched(Failure failure)
        : m_failure(std::move(failure))
    {
    }
    bool ok() const { return m_data.has_value(); }
    const T &data() const { return *m_data; }
    const Failure &failure() const { return *m_failure; }

private:
    std::optional<T> m_data;
    std::optional<Failure> m_failure;
};

} // namespace ql::net
