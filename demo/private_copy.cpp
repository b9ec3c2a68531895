/*
 * Makes the temporary folder and settles the database's path in it without creating the file;
 * destroying the object removes the folder and its content.
 */
#include "demo/private_copy.h"

#include "demo/data_error.h"

#include <QFile>

namespace velorin {

PrivateCopy::PrivateCopy() {
    if (!folder_.isValid()) {
        throw DataError(
            QStringLiteral("cannot make a temporary folder: %1").arg(folder_.errorString()));
    }
    path_ = folder_.filePath(QStringLiteral("organisation.db"));
}

PrivateCopy::~PrivateCopy() = default;

QByteArray PrivateCopy::FileName() const {
    return QFile::encodeName(path_);
}

} // namespace velorin
