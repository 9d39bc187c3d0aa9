// result.h -- what an operation that can fail comes to: its value, or an
// error with a code that callers decide on and a why that people read.
//
//     Result<Bytes> read = ...;
//     if (!read) return read.error();                 // pass it up as it is
//     if (read.error().code == ErrorCode::NotFound)   // decide on the code,
//         ...                                         // never on the text
//
// Result<void> is the form with no value: ok, or an error. The why is the
// whole text a person sees, in a few plain words ("no such file",
// "L.003: No space left on device"); callers that add a file name in front
// keep the code.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

enum class ErrorCode {
    NotFound,       // no file (or program) of that name
    IsFolder,       // a folder where a file was wanted
    System,         // the system refused; why is its error text
    BadName,        // a name the level-name rule refuses
    BadData,        // bytes that are not what they should be
    OutOfRange,     // a value the operation cannot take (a scale, a size)
    Library,        // a library refused; why is its message
    ProgramFailed,  // an outside program could not start, or failed
    Interrupted,    // stopped from the terminal: do no more
};

struct Error {
    ErrorCode code;
    std::string why;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    T& value()
    {
        assert(ok());
        return *value_;
    }
    const T& value() const
    {
        assert(ok());
        return *value_;
    }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const
    {
        assert(!ok());
        return error_;
    }
    // The error's text, empty on success.
    const std::string& why() const { return error_.why; }

private:
    std::optional<T> value_;
    Error error_{ErrorCode::System, {}};
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }

    const Error& error() const
    {
        assert(!ok());
        return *error_;
    }
    const std::string& why() const { return ok() ? empty_ : error_->why; }

private:
    std::optional<Error> error_;
    inline static const std::string empty_;
};

// The same error with a prefix in front of its why ("L.OBJ: " + why).
inline Error with_prefix(std::string prefix, const Error& error)
{
    return Error{error.code, std::move(prefix) + error.why};
}
