// The root object, the framework's exception classes and the plain event type.
#pragma once

#include <exception>
#include <functional>
#include <string>

class TObject {
public:
    virtual ~TObject() = default;
};

// The framework's exception class. Event dispatch shows its message in the error box; anything
// else thrown from a handler only gets the generic notice of an external exception.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

class EStringListError : public Exception {
public:
    using Exception::Exception;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A file (not a folder) of that name exists; the name may use "\" as separator.
bool FileExists(const std::string& FileName);
