#include "demo/csv_database.h"

#include "demo/command_line.h"
#include "demo/data_error.h"
#include "demo/output_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velorin {

namespace {

// Creates a new, empty file beside `target` under a name no other file has.
QByteArray CreateTemporaryBeside(const QByteArray& target) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = target + '.' + QByteArray::number(getpid()) + '-' +
                                QByteArray::number(attempt) + ".tmp";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) {
            throw DataError(QStringLiteral("cannot write \"%1\": %2")
                                .arg(DisplayName(name), SystemError(errno)));
        }
    }
    throw DataError(
        QStringLiteral("cannot find a free temporary name beside \"%1\"").arg(DisplayName(target)));
}

} // namespace

CsvDatabase::CsvDatabase(const CsvFiles& files) {
    const CsvOrganisation organisation = CsvOrganisation::Read(files);
    organisation.WriteDatabase(Path(), Durability::Scratch);
    SetName(QStringLiteral("\"%1\"").arg(DisplayName(files.units)));
    SetWarnings(organisation.Warnings());
}

QStringList ImportCsv(const CsvFiles& files, const QByteArray& target, bool force) {
    const QString shown = DisplayName(target);
    // The database is written through a text name; one that does not
    // survive the round trip would make SQLite create another file.
    if (QFile::encodeName(QFile::decodeName(target)) != target) {
        throw DataError(QStringLiteral("cannot write \"%1\": the name is not valid UTF-8 text; "
                                       "choose another name")
                            .arg(shown));
    }
    struct stat info {};
    if (::stat(target.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            throw DataError(
                QStringLiteral("cannot write \"%1\": it is not a regular file").arg(shown));
        }
        if (!force) {
            throw DataError(QStringLiteral("\"%1\" exists; give --force to replace it").arg(shown));
        }
    }
    const CsvOrganisation organisation = CsvOrganisation::Read(files);
    const QByteArray temporary = CreateTemporaryBeside(target);
    try {
        organisation.WriteDatabase(QFile::decodeName(temporary), Durability::Synced);
        if (force) {
            if (::rename(temporary.constData(), target.constData()) != 0) {
                throw DataError(
                    QStringLiteral("cannot write \"%1\": %2").arg(shown, SystemError(errno)));
            }
        } else {
            // A link takes the name only if nobody took it meanwhile.
            if (::link(temporary.constData(), target.constData()) != 0) {
                const int error = errno;
                throw DataError(
                    error == EEXIST
                        ? QStringLiteral("\"%1\" exists; give --force to "
                                         "replace it")
                              .arg(shown)
                        : QStringLiteral("cannot write \"%1\": %2").arg(shown, SystemError(error)));
            }
            ::unlink(temporary.constData());
        }
    } catch (...) {
        ::unlink(temporary.constData());
        throw;
    }
    return organisation.Warnings();
}

} // namespace velorin
