// The program's exception type: what the application's exception box shows, and what a checked
// call whose failure the user chose to abort throws.
#pragma once

#include <QString>
#include <stdexcept>

namespace chimesmith {

class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// A registry value of another type than the read expects.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

}  // namespace chimesmith
