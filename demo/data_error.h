#pragma once

#include <QString>

#include <stdexcept>

namespace velorin {

// A failure to read the organisation data: a file that cannot be opened, a
// missing table or field, a value of the wrong kind, a locked database. The
// message names the file and, where it applies, the table, field and row, so
// it can be shown to the user as it stands.
class DataError : public std::runtime_error {
public:
    explicit DataError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& Message() const { return message_; }

private:
    QString message_;
};

} // namespace velorin
