#include "demo/org_loader.h"

#include "demo/db_table.h"
#include "demo/demo_database.h"
#include "demo/feed_reader.h"
#include "demo/org_tables.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_data_info.h>

#include <memory>

namespace velorin {

using namespace orgtables;

void LoadOrganisation(const QString& databasePath, TDataControl& feed, RowChecks* checks) {
    DemoDatabase database(databasePath);
    database.Open();
    // One consistent state of the file for the whole load. The tables refer
    // to the database and the snapshot, so they go first.
    const ReadSnapshot snapshot(database);
    {
        DbTable persons(&database, kPersonTable, QStringList{QString(kPersonId)});
        DbTable units(&database, kOrgTable, QStringList{QString(kLevel), QString(kCode)});
        persons.Open();
        units.Open();
        auto scratch = std::make_unique<TOrgBaseDataInfo>();
        scratch->ContentInfo().Font.SetColor(clBlack);
        feed.SetRootCode(kRootCode);
        FeedReader(units, persons).ReadRows(feed, *scratch, checks);
    }
}

} // namespace velorin
