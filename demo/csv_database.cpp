#include "demo/csv_database.h"

#include "demo/command_line.h"
#include "demo/data_error.h"
#include "demo/output_file.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace velorin {

namespace {

DataError CannotWrite(const QByteArray& target, int error) {
    return DataError(
        QStringLiteral("cannot write \"%1\": %2").arg(DisplayName(target), SystemError(error)));
}

// Creates a new, empty file in the folder of `target` under a short name no
// other file has, with the permissions a newly created file gets. The name
// is not made from the target's, which may already be as long as a name
// can be.
QByteArray CreateTemporaryBeside(const QByteArray& target) {
    QByteArray name;
    const int fd = CreateStagingFile(FolderOf(target), &name);
    if (fd < 0) {
        throw CannotWrite(target, errno);
    }
    const bool permitted = ::fchmod(fd, NewFileMode()) == 0;
    const int error = errno;
    ::close(fd);
    if (!permitted) {
        ::unlink(name.constData());
        throw CannotWrite(target, error);
    }
    return name;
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
