/*
 * Writes an output through a temporary file beside the final one and renames it into place once it
 * is complete. Open creates that file and wraps its descriptor in a QFile, the caller writes
 * through Device, Finish flushes, syncs and closes, and Commit renames. The order matters: Finish
 * refuses without an open descriptor, and Commit refuses until Finish has succeeded. The
 * destructor runs the same cleanup that Open starts with, so a StagedOutput given up half-way
 * closes its descriptor.
 */
#include "demo/output_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velorin {

namespace {

// The file a symbolic link leads to, following every link; the name itself
// when it is no link or leads nowhere yet.
QByteArray FollowLinks(const QByteArray& fileName) {
    struct stat linkInfo {};
    if (lstat(fileName.constData(), &linkInfo) != 0 || !S_ISLNK(linkInfo.st_mode)) {
        return fileName;
    }
    char resolved[PATH_MAX];
    if (realpath(fileName.constData(), resolved) == nullptr) {
        return fileName;
    }
    return QByteArray(resolved);
}

// umask can only be read by setting it, so the mask is set to 0 and put back at once.
mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

} // namespace

mode_t NewFileMode() {
    // With a umask of 022 this gives 0644.
    return 0666 & ~CurrentUmask();
}

int CreateStagingFile(const QByteArray& folder, QByteArray* name) {
    *name = folder + QByteArrayLiteral("/.velorin-output-XXXXXX");
    // mkostemp writes the chosen letters over the XXXXXX in place, so `name` then holds the real
    // name. O_CLOEXEC keeps the descriptor out of programs started by exec.
    return mkostemp(name->data(), O_CLOEXEC);
}

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray FolderOf(const QByteArray& fileName) {
    const qsizetype slash = fileName.lastIndexOf('/');
    if (slash < 0) {
        return QByteArrayLiteral(".");
    }
    if (slash == 0) {
        return QByteArrayLiteral("/");
    }
    return fileName.left(slash);
}

std::optional<FileIdentity> IdentityOf(const QByteArray& fileName) {
    struct stat info {};
    if (fileName.isEmpty() || stat(fileName.constData(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino};
}

StagedOutput::StagedOutput(QByteArray fileName) : fileName_(std::move(fileName)) {}

StagedOutput::~StagedOutput() {
    Discard();
}

QString StagedOutput::Unusable(const QByteArray& fileName) {
    if (fileName.isEmpty()) {
        return QStringLiteral("no file name given");
    }
    struct stat info {};
    if (stat(fileName.constData(), &info) != 0) {
        // ENOENT also covers a missing folder; Open then fails when it creates the temporary file
        // there.
        return errno == ENOENT ? QString() : SystemError(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return QStringLiteral("it is a folder");
    }
    if (!S_ISREG(info.st_mode)) {
        return QStringLiteral("it is not a regular file (a device, pipe or socket), so it is "
                              "left as it is");
    }
    return QString();
}

bool StagedOutput::Open(QString* error) {
    Discard();
    const QString unusable = Unusable(fileName_);
    if (!unusable.isEmpty()) {
        *error = unusable;
        return false;
    }
    target_ = FollowLinks(fileName_);
    // A hidden name in the same folder, so the rename stays on one file system.
    fd_ = CreateStagingFile(FolderOf(target_), &tempName_);
    if (fd_ < 0) {
        *error = QStringLiteral("cannot create a file in the folder: %1").arg(SystemError(errno));
        tempName_.clear();
        return false;
    }
    // The file gets the permissions a newly created file would have; an
    // existing file keeps its own.
    struct stat existing {};
    const mode_t mode =
        stat(target_.constData(), &existing) == 0 ? (existing.st_mode & 07777) : NewFileMode();
    // mkostemp made the file with mode 0600. fchmod ignores the umask, which is why NewFileMode
    // takes it off itself.
    if (fchmod(fd_, mode) != 0) {
        *error = SystemError(errno);
        Discard();
        return false;
    }
    file_ = std::make_unique<QFile>();
    // The QFile must not own the descriptor: Finish still needs it for fsync after closing the
    // QFile, and checks the result of close itself.
    if (!file_->open(fd_, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        *error = file_->errorString();
        Discard();
        return false;
    }
    finished_ = false;
    committed_ = false;
    return true;
}

bool StagedOutput::Finish(QString* error) {
    if (!file_ || fd_ < 0) {
        *error = QStringLiteral("the file was not opened");
        return false;
    }
    bool ok = file_->error() == QFileDevice::NoError && file_->flush();
    if (!ok) {
        *error = file_->errorString();
    }
    file_->close();
    if (ok && fsync(fd_) != 0) {
        *error = SystemError(errno);
        ok = false;
    }
    // Closed even after an earlier failure, but `error` keeps the first reason.
    if (close(fd_) != 0 && ok) {
        *error = SystemError(errno);
        ok = false;
    }
    // Cleared whatever close returned, so Discard cannot close a number that may by then belong to
    // another file.
    fd_ = -1;
    finished_ = ok;
    return ok;
}

bool StagedOutput::Commit(QString* error) {
    if (!finished_) {
        *error = QStringLiteral("the file was not written completely");
        return false;
    }
    // Whatever took the final name meanwhile must still be a file to replace.
    const QString unusable = Unusable(target_);
    if (!unusable.isEmpty()) {
        *error = unusable;
        return false;
    }
    // On failure tempName_ stays set, so Discard can still remove the file.
    if (rename(tempName_.constData(), target_.constData()) != 0) {
        *error = SystemError(errno);
        return false;
    }
    committed_ = true;
    tempName_.clear();
    return true;
}

void StagedOutput::Discard() {
    // Closing the QFile writes out what it has buffered, so it comes before the descriptor is
    // closed.
    if (file_) {
        file_->close();
        file_.reset();
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!committed_ && !tempName_.isEmpty()) {
        unlink(tempName_.constData());
    }
    tempName_.clear();
}

} // namespace velorin
