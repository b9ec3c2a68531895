#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace velorin {

// Data of another kind (CSV files, a server's tables) copied into a private
// SQLite file with the demo's two tables, which the demo's loader and grids
// read like any database: the same order of units, the same boxes, the same
// grids. The file lives in a temporary folder of its own and goes with the
// object; the original data is only read.
class PrivateCopy {
public:
    // Throws DataError when no temporary folder can be made.
    PrivateCopy();
    virtual ~PrivateCopy();
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

    // The private database, as a path and as the bytes of its name.
    const QString& Path() const { return path_; }
    QByteArray FileName() const;
    // The original data as messages name it (quoted file name, server URL).
    const QString& Name() const { return name_; }
    // Warnings about the original data, which a load reports instead of the
    // checks of the private rows; nothing: the private rows' checks hold.
    const std::optional<QStringList>& Warnings() const { return warnings_; }

protected:
    void SetName(const QString& name) { name_ = name; }
    void SetWarnings(const QStringList& warnings) { warnings_ = warnings; }

private:
    QTemporaryDir folder_;
    QString path_;
    QString name_;
    std::optional<QStringList> warnings_;
};

} // namespace velorin
