#pragma once

// Small SQLite files for the demo's tests: the two tables with rows given by
// the test, written through Qt SQL with bound values, and a checksum to prove
// that reading a file leaves it as it was.

#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/widgets/message_seam.h>

#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <vector>

namespace velorin {

namespace orgfixture {

struct Unit {
    QString code;
    QString name;
    QVariant personId;
    QVariant type;
    QVariant level;
    QVariant highCode;
};

struct Person {
    QString id;
    QVariant duty;
    QVariant name;
};

inline const char* const kOrgSchema =
    "CREATE TABLE \"ORGANIZATION_BASE\" (\"CODE\" TEXT, \"NAME\" TEXT, \"PERSON_ID\" TEXT, "
    "\"TYPE\" TEXT, \"LEVEL\" INTEGER, \"HIGH_CODE\" TEXT, PRIMARY KEY (\"LEVEL\", \"CODE\"))";
inline const char* const kPersonSchema =
    "CREATE TABLE \"SaWonList\" (\"PERSON_ID\" TEXT PRIMARY KEY, \"DUTY_NAME\" TEXT, "
    "\"NAME\" TEXT)";

// A small organisation: four levels, one staff unit, one unit whose person
// is missing.
inline std::vector<Unit> SmallOrg() {
    return {
        {"A0000", "Head Office", "P01", "00", 1, ""},
        {"A0010", "Secretariat", "P02", "01", 2, "A0000"},
        {"A1000", "Sales", "P03", "00", 2, "A0000"},
        {"A2000", "Research", "P04", "00", 2, "A0000"},
        {"A1100", "Seoul Branch", "P05", "00", 3, "A1000"},
        {"A2100", "Lab", "P99", "00", 3, "A2000"},
        {"A1110", "Gangnam Office", "P06", "00", 4, "A1100"},
    };
}

inline std::vector<Person> SmallStaff() {
    return {
        {"P01", "CEO", "Kim Taeho"},       {"P02", "Head", "Lee Sujin"},
        {"P03", "Director", "Park Jimin"}, {"P04", "CTO", "Sarah Kim"},
        {"P05", "Manager", "Choi Yeong"},  {"P06", "Lead", "Han Jiwoo"},
    };
}

// Runs `statements` on a new or existing file; returns the first error ("" if none).
inline QString Execute(const QString& path, const QStringList& statements,
                       const std::vector<QVariantList>& bindings = {}) {
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("fixture-%1").arg(counter++);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            for (qsizetype i = 0; i < statements.size() && error.isEmpty(); ++i) {
                QSqlQuery query(db);
                query.prepare(statements[i]);
                if (i < static_cast<qsizetype>(bindings.size())) {
                    for (const QVariant& v : bindings[static_cast<size_t>(i)]) {
                        query.addBindValue(v);
                    }
                }
                if (!query.exec()) {
                    error = query.lastError().text() + QStringLiteral(" in ") + statements[i];
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

// Writes a database with the two tables (schemas may be replaced) and rows.
inline QString WriteDatabase(const QString& path, const std::vector<Unit>& units,
                             const std::vector<Person>& persons,
                             const QString& orgSchema = QString::fromLatin1(kOrgSchema),
                             const QString& personSchema = QString::fromLatin1(kPersonSchema)) {
    QFile::remove(path);
    QStringList statements;
    std::vector<QVariantList> bindings;
    if (!orgSchema.isEmpty()) {
        statements << orgSchema;
        bindings.push_back({});
        for (const Unit& u : units) {
            statements << QStringLiteral(
                "INSERT INTO \"ORGANIZATION_BASE\" (\"CODE\", \"NAME\", \"PERSON_ID\", \"TYPE\", "
                "\"LEVEL\", \"HIGH_CODE\") VALUES (?, ?, ?, ?, ?, ?)");
            bindings.push_back({u.code, u.name, u.personId, u.type, u.level, u.highCode});
        }
    }
    if (!personSchema.isEmpty()) {
        statements << personSchema;
        bindings.push_back({});
        for (const Person& p : persons) {
            statements << QStringLiteral("INSERT INTO \"SaWonList\" (\"PERSON_ID\", "
                                         "\"DUTY_NAME\", \"NAME\") VALUES (?, ?, ?)");
            bindings.push_back({p.id, p.duty, p.name});
        }
    }
    return Execute(path, statements, bindings);
}

inline QByteArray Checksum(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArrayLiteral("<unreadable>");
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// The codes of every box in a chart, main and side boxes, sorted.
inline QStringList ChartCodes(const TOrgChart& chart) {
    QStringList codes;
    const TOrgList& boxes = chart.Boxes();
    for (int i = 0; i < boxes.MainCount(); ++i) {
        const TOrgBase* box = boxes.MainItem(i);
        codes << box->DataInfo().GetCode();
        for (int j = 0; j < box->Children().SideCount(); ++j) {
            codes << box->Children().SideItem(j)->DataInfo().GetCode();
        }
    }
    codes.sort();
    return codes;
}

// Collects every message box instead of showing it, for the object's lifetime.
class CapturedMessages {
public:
    CapturedMessages() {
        previous_ = messages::SetHandler([this](const messages::Message& m) {
            texts.push_back(m.text);
            kinds.push_back(m.kind);
        });
    }
    ~CapturedMessages() { messages::SetHandler(previous_); }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    QStringList texts;
    std::vector<messages::Kind> kinds;

private:
    messages::Handler previous_;
};

} // namespace orgfixture

} // namespace velorin
