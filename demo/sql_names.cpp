/*
 * Quotes names for SQL text and numbers connection names with an atomic counter, so that two
 * threads cannot draw the same number.
 */
#include "demo/sql_names.h"

#include <atomic>

namespace velorin {

QString QuotedIdentifier(const QString& name) {
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString UniqueConnectionName(const char* purpose) {
    static std::atomic<int> counter{0};
    return QStringLiteral("velorin-%1-%2").arg(QLatin1String(purpose)).arg(counter++);
}

} // namespace velorin
