// Exception types shared by every subsystem. Failures are exceptions, never error codes:
// each carries the class name that the log and the error handling report, and a message
// that says what failed and what to do.
#pragma once

#include <QString>
#include <stdexcept>

namespace velka {

class Error : public std::runtime_error {
public:
    Error(QString className, QString message)
        : std::runtime_error(message.toStdString()), className_(std::move(className)), message_(std::move(message)) {}
    explicit Error(QString message) : Error(QStringLiteral("Exception"), std::move(message)) {}

    const QString& className() const { return className_; }
    const QString& message() const { return message_; }

private:
    QString className_;
    QString message_;
};

// A text that is not a number where a number is required.
class ConvertError : public Error {
public:
    explicit ConvertError(QString message) : Error(QStringLiteral("EConvertError"), std::move(message)) {}
};

// A file that cannot be read or written; the message names the path and the cause.
class FileError : public Error {
public:
    explicit FileError(QString message) : Error(QStringLiteral("EFCreateError"), std::move(message)) {}

protected:
    FileError(QString className, QString message) : Error(std::move(className), std::move(message)) {}
};

// A file that exists but cannot be opened for reading.
class FileOpenError : public FileError {
public:
    explicit FileOpenError(QString message) : FileError(QStringLiteral("EFOpenError"), std::move(message)) {}
};

// The words of any exception for a message: an Error's own message, else what() (UTF-8).
inline QString errorMessage(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e)) return error->message();
    return QString::fromUtf8(e.what());
}

// The class name an exception is logged under: an Error's own, else "Exception".
inline QString errorClassName(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e)) return error->className();
    return QStringLiteral("Exception");
}

}  // namespace velka
