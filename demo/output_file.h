#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <optional>

#include <sys/types.h>

namespace velorin {

// Which file a name leads to (after symbolic links): two names of one file,
// through a link or a hard link, have the same identity.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `fileName` names; none when it names nothing.
std::optional<FileIdentity> IdentityOf(const QByteArray& fileName);

// The system's words for an error number (errno).
QString SystemError(int error);

// The folder part of a file name: "." for a bare name, "/" for a name in
// the root folder.
QByteArray FolderOf(const QByteArray& fileName);

// The permissions a newly created file gets: read and write for all, less
// the process's umask.
mode_t NewFileMode();

// Creates a new, empty file in `folder` to stage an output in, under a
// short hidden name no other file has: the final name may already be as
// long as the folder allows, so the staging name is not made from it. The
// file is readable and writable by its owner only. Returns its descriptor
// and sets `name`; -1 with errno set when no file can be created there.
int CreateStagingFile(const QByteArray& folder, QByteArray* name);

// An output file that is written whole or not at all. The content goes to a
// new temporary file in the folder of the final file; Commit renames it over
// the final name, so readers of that name see the old file or the complete
// new one, never a part. Until Commit, the final file is not touched; an
// output that is never committed leaves nothing behind.
//
// Only a regular file (or a name that does not exist yet) can be an output:
// a device, a pipe or a folder is refused before anything is written, so it
// stays as it was. A symbolic link is followed, and the file it leads to is
// replaced.
class StagedOutput {
public:
    explicit StagedOutput(QByteArray fileName);
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    const QByteArray& FileName() const { return fileName_; }

    // Why this name cannot be an output ("" when it can).
    static QString Unusable(const QByteArray& fileName);

    // Creates the temporary file; false with `error` set when it cannot be.
    bool Open(QString* error);
    // Where the content goes, between Open and Finish.
    QIODevice& Device() { return *file_; }
    // Ends writing: everything written reaches the disk, or false with `error`.
    bool Finish(QString* error);
    // Puts the finished file in place of the final one.
    bool Commit(QString* error);

private:
    void Discard();

    QByteArray fileName_;
    QByteArray target_; // the final file after symbolic links
    QByteArray tempName_;
    int fd_ = -1;
    std::unique_ptr<QFile> file_;
    bool finished_ = false;
    bool committed_ = false;
};

} // namespace velorin
