#include "demo/csv_organisation.h"

#include "demo/command_line.h"
#include "demo/csv_parser.h"
#include "demo/data_error.h"
#include "demo/org_tables.h"
#include "demo/row_checks.h"
#include "demo/table_copy.h"
#include <velorin/chart/parent_levels.h>

#include <QFile>
#include <QHash>
#include <QLocale>

#include <cerrno>
#include <cmath>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velorin {

using namespace orgtables;

namespace {

// A field the chart needs and the header names that may hold it.
struct NeededColumn {
    QLatin1String field;
    std::vector<QLatin1String> names;
    bool optional = false;
};

struct TextFile {
    QString name; // for messages
    CsvDocument document;
    QString encodingNote;
};

DataError CannotRead(const QString& shown, const QString& reason) {
    return DataError(QStringLiteral("cannot read \"%1\": %2").arg(shown, reason));
}

// Why a file of this kind is not read as CSV ("" when it is read).
QString NotReadable(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) {
        return QStringLiteral("it is a folder");
    }
    if (!S_ISREG(info.st_mode)) {
        return QStringLiteral("it is not a regular file (a device, pipe or socket)");
    }
    return QString();
}

// Closes a file descriptor when it goes out of scope.
class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int fd) : fd_(fd) {}
    ~OwnedDescriptor() { ::close(fd_); }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    const int fd_;
};

// The whole content of a CSV file. Only a regular file is read: a device
// such as /dev/zero never ends, and opening a pipe waits for a writer that
// may never come. The name is looked at first, so that a device is not even
// opened; the open does not wait on a pipe, and what it opened is looked at
// again, in case another file took the name in between. Every CSV source
// (the units, the persons, an import, the window's) is read through here.
QByteArray ReadRegularFile(const QString& path, const QString& shown) {
    const QByteArray systemName = QFile::encodeName(path);
    struct stat info {};
    if (::stat(systemName.constData(), &info) == 0) {
        if (const QString reason = NotReadable(info); !reason.isEmpty()) {
            throw CannotRead(shown, reason);
        }
    }
    // Without O_NONBLOCK, opening a pipe that has no writer blocks; reading
    // a regular file is the same with or without it.
    const int fd = ::open(systemName.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Worded as Qt words a failed open.
        throw CannotRead(shown, qt_error_string(errno));
    }
    const OwnedDescriptor owned(fd);
    if (::fstat(owned.Get(), &info) != 0) {
        throw CannotRead(shown, qt_error_string(errno));
    }
    if (const QString reason = NotReadable(info); !reason.isEmpty()) {
        throw CannotRead(shown, reason);
    }
    QFile in;
    if (!in.open(owned.Get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        throw CannotRead(shown, in.errorString());
    }
    return in.readAll();
}

TextFile ReadTextFile(const QByteArray& fileName, TextEncoding encoding) {
    TextFile file;
    file.name = DisplayName(fileName);
    const DecodedText decoded =
        DecodeText(ReadRegularFile(QFile::decodeName(fileName), file.name), encoding, file.name);
    if (decoded.guessed) {
        file.encodingNote = QStringLiteral("%1: the file is not UTF-8 text; it was read as %2 "
                                           "(name another encoding with --encoding)")
                                .arg(file.name, TextEncodingName(decoded.encoding));
    }
    file.document = ParseCsv(decoded.text, file.name);
    if (file.document.records.empty()) {
        throw DataError(QStringLiteral("%1 line 1, column 1: the file is empty; it needs a header "
                                       "row that names its columns")
                            .arg(file.name));
    }
    return file;
}

// The table's column names for a header: the needed fields under their
// table names, other columns as they are. `found` gets the column of each
// needed field (-1: missing and optional). Throws for a column that is
// missing, doubled or without a name.
QStringList MapColumns(const TextFile& file, const std::vector<NeededColumn>& needed,
                       std::vector<int>& found) {
    const CsvRecord& header = file.document.records.front();
    QStringList columns;
    QHash<QString, int> seen; // upper-case column name -> column index
    for (size_t i = 0; i < header.fields.size(); ++i) {
        const CsvField& cell = header.fields[i];
        QString name = cell.text.trimmed();
        if (name.isEmpty()) {
            throw DataError(QStringLiteral("%1 line %2, column %3: a column without a name in "
                                           "the header")
                                .arg(file.name)
                                .arg(cell.line)
                                .arg(cell.column));
        }
        for (const NeededColumn& need : needed) {
            for (const QLatin1String alias : need.names) {
                if (name.compare(alias, Qt::CaseInsensitive) == 0) {
                    name = need.field;
                }
            }
        }
        const QString key = name.toUpper();
        if (seen.contains(key)) {
            const CsvField& first = header.fields[static_cast<size_t>(seen.value(key))];
            throw DataError(QStringLiteral("%1 line %2, column %3: column \"%4\" is given twice "
                                           "(first at column %5)")
                                .arg(file.name)
                                .arg(cell.line)
                                .arg(cell.column)
                                .arg(name)
                                .arg(first.column));
        }
        seen.insert(key, static_cast<int>(i));
        columns << name;
    }
    found.clear();
    for (const NeededColumn& need : needed) {
        const int column = seen.value(QString(need.field).toUpper(), -1);
        if (column < 0 && !need.optional) {
            QStringList names;
            for (const QLatin1String alias : need.names) {
                names << QStringLiteral("\"%1\"").arg(alias);
            }
            throw DataError(
                QStringLiteral("%1 line %2: the header has no column %3; it names %4")
                    .arg(file.name)
                    .arg(header.line)
                    .arg(names.join(QStringLiteral(" or ")), columns.join(QStringLiteral(", "))));
        }
        found.push_back(column);
    }
    return columns;
}

// A level as the table stores it: a whole number as an integer.
QVariant NumberValue(double level) {
    if (level == std::floor(level) && std::fabs(level) < 9.0e15) {
        return QVariant::fromValue(static_cast<qint64>(level));
    }
    return level;
}

QVariant LevelValue(const CsvField& cell, const QString& file) {
    bool ok = false;
    const double level = QLocale::c().toDouble(cell.text.trimmed(), &ok);
    if (!ok || !std::isfinite(level)) {
        throw DataError(QStringLiteral("%1 line %2, column %3: LEVEL \"%4\" is not a number")
                            .arg(file)
                            .arg(cell.line)
                            .arg(cell.column)
                            .arg(cell.text));
    }
    return NumberValue(level);
}

QString Quoted(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString Place(const CsvField& cell) {
    return QStringLiteral("line %1, column %2").arg(cell.line).arg(cell.column);
}

} // namespace

CsvOrganisation CsvOrganisation::Read(const CsvFiles& files) {
    CsvOrganisation org;
    const TextFile units = ReadTextFile(files.units, files.encoding);
    if (!units.encodingNote.isEmpty()) {
        org.warnings_ << units.encodingNote;
    }
    const std::vector<NeededColumn> unitNeeds{
        {kCode, {kCode, QLatin1String("ID")}},
        {kName, {kName}},
        {kPersonId, {kPersonId}},
        {kType, {kType}},
        {kLevel, {kLevel}, true},
        {kHighCode, {kHighCode, QLatin1String("PARENT"), QLatin1String("PARENT_CODE")}},
    };
    std::vector<int> at;
    org.unitColumns_ = MapColumns(units, unitNeeds, at);
    const int codeAt = at[0], personAt = at[2], typeAt = at[3], levelAt = at[4], parentAt = at[5];

    const auto& unitRecords = units.document.records;
    const size_t unitCount = unitRecords.size() - 1;
    QStringList codes, parents;
    std::vector<std::optional<double>> levels(unitCount);
    std::vector<QVariant> givenLevels(unitCount);
    for (size_t i = 0; i < unitCount; ++i) {
        const CsvRecord& record = unitRecords[i + 1];
        codes << record.fields[static_cast<size_t>(codeAt)].text;
        parents << record.fields[static_cast<size_t>(parentAt)].text;
        if (levelAt >= 0 && !record.fields[static_cast<size_t>(levelAt)].text.trimmed().isEmpty()) {
            givenLevels[i] = LevelValue(record.fields[static_cast<size_t>(levelAt)], units.name);
            levels[i] = givenLevels[i].toDouble();
        }
    }
    FillLevelsFromParents(levels, codes, parents);

    if (levelAt < 0) {
        org.unitColumns_ << QString(kLevel);
    }
    org.units_.reserve(unitCount);
    for (size_t i = 0; i < unitCount; ++i) {
        QVariantList row;
        for (const CsvField& cell : unitRecords[i + 1].fields) {
            row << cell.text;
        }
        const QVariant level = givenLevels[i].isValid() ? givenLevels[i] : NumberValue(*levels[i]);
        if (levelAt < 0) {
            row << level;
        } else {
            row[levelAt] = level;
        }
        org.units_.push_back(std::move(row));
    }

    // The checks the database path makes, each naming its line and column.
    // Where the file has no LEVEL, the parent link is what set the level.
    const auto locate = [&](int row, const QString& field) {
        const CsvRecord& record = unitRecords[static_cast<size_t>(row)];
        int column = parentAt;
        const int mapped = static_cast<int>(org.unitColumns_.indexOf(field));
        if (mapped >= 0 && mapped < static_cast<int>(record.fields.size())) {
            column = mapped;
        }
        return Place(record.fields[static_cast<size_t>(column)]);
    };
    RowChecks checks(units.name, locate);
    for (size_t i = 0; i < unitCount; ++i) {
        const auto& fields = unitRecords[i + 1].fields;
        checks.AddRow(static_cast<int>(i + 1), codes[static_cast<qsizetype>(i)],
                      parents[static_cast<qsizetype>(i)], *levels[i],
                      fields[static_cast<size_t>(typeAt)].text == kStaffType, {});
    }
    org.warnings_ << checks.Finish(QString(), true, QString(kRootCode));

    if (files.persons.isEmpty()) {
        return org;
    }
    const TextFile persons = ReadTextFile(files.persons, files.encoding);
    if (!persons.encodingNote.isEmpty()) {
        org.warnings_ << persons.encodingNote;
    }
    const std::vector<NeededColumn> personNeeds{
        {kPersonId, {kPersonId, QLatin1String("ID")}},
        {kDutyName, {kDutyName}},
        {kName, {kName}},
    };
    org.personColumns_ = MapColumns(persons, personNeeds, at);
    const int idAt = at[0];
    QHash<QString, const CsvField*> known;
    for (size_t i = 1; i < persons.document.records.size(); ++i) {
        const CsvRecord& record = persons.document.records[i];
        const CsvField& id = record.fields[static_cast<size_t>(idAt)];
        if (const CsvField* first = known.value(id.text)) {
            org.warnings_ << QStringLiteral("%1 %2: person %3 appears again (first at %4); the "
                                            "first one counts.")
                                 .arg(persons.name, Place(id), Quoted(id.text), Place(*first));
            continue;
        }
        known.insert(id.text, &id);
        QVariantList row;
        for (const CsvField& cell : record.fields) {
            row << cell.text;
        }
        org.persons_.push_back(std::move(row));
    }
    for (size_t i = 0; i < unitCount; ++i) {
        const CsvField& person = unitRecords[i + 1].fields[static_cast<size_t>(personAt)];
        if (!person.text.isEmpty() && !known.contains(person.text)) {
            org.warnings_ << QStringLiteral("%1 %2 (CODE %3): person %4 is not in %5; the box "
                                            "shows \"NA\".")
                                 .arg(units.name, Place(person),
                                      Quoted(codes[static_cast<qsizetype>(i)]), Quoted(person.text),
                                      persons.name);
        }
    }
    return org;
}

void CsvOrganisation::WriteDatabase(const QString& path, Durability durability) const {
    std::vector<TableCopy> tables(2);
    tables[0].name = kOrgTable;
    tables[0].columns = unitColumns_;
    tables[0].rows = units_;
    // The order the chart reads the units in.
    tables[0].indexKeys = QStringList{QString(kLevel), QString(kCode)};
    tables[0].numberColumn = kLevel;
    tables[1].name = kPersonTable;
    tables[1].columns = personColumns_.isEmpty()
                            ? QStringList{QString(kPersonId), QString(kDutyName), QString(kName)}
                            : personColumns_;
    tables[1].rows = persons_;
    tables[1].primaryKey = kPersonId;
    WriteSqliteTables(path, tables, durability);
}

} // namespace velorin
