// Writes a generated organisation into a SQLite file the demo can open.
// Usage: velorin-gen-org UNITS FILE [--seed N] [--several-roots] [--level-gaps]
#include "org_database_writer.h"
#include "org_generator.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

using namespace velorin;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    OrgShape shape;
    unsigned seed = 0;
    bool seedGiven = false;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--several-roots")) {
            shape.SeveralRoots = true;
        } else if (arg == QLatin1String("--level-gaps")) {
            shape.LevelGaps = true;
        } else if (arg == QLatin1String("--seed") && i + 1 < args.size()) {
            // toUInt writes its success into seedGiven, so "--seed abc" leaves it false and the
            // size-based seed below is used.
            seed = args[++i].toUInt(&seedGiven);
        } else {
            // A "--seed" with nothing after it and any unknown option also end up here, so "100
            // out.db --sed" gives three positionals and the usage message.
            positional << arg;
        }
    }
    bool ok = false;
    // value(0) gives an empty string when there are no positionals, so the conversion fails and ok
    // stays false.
    const int units = positional.value(0).toInt(&ok);
    if (positional.size() != 2 || !ok || units <= 0) {
        std::fprintf(stderr, "usage: velorin-gen-org UNITS FILE [--seed N] [--several-roots] "
                             "[--level-gaps]\n");
        return 2;
    }
    if (!seedGiven) {
        // Adding the size to a fixed number makes a rerun of the same size repeat its
        // organisation.
        seed = 20240601u + static_cast<unsigned>(units);
    }
    try {
        OrgGenerator generator(seed);
        const OrgTables tables = generator.Tables(units, shape);
        WriteOrgDatabase(tables, positional[1]);
        // Depth() and SideUnits() describe the latest run, so they are read after Tables().
        std::printf("%d units, %d levels deep, %d staff units, %d persons -> %s\n",
                    static_cast<int>(tables.Units.size()), generator.Depth(), generator.SideUnits(),
                    static_cast<int>(tables.Persons.size()), qPrintable(positional[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velorin-gen-org: %s\n", e.what());
        return 1;
    }
    return 0;
}
