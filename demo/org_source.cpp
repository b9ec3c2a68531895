#include "demo/org_source.h"

#include "demo/db_table.h"
#include "demo/demo_database.h"
#include "demo/feed_reader.h"
#include "demo/org_tables.h"
#include "demo/private_copy.h"
#include "demo/row_checks.h"
#include <velorin/chart/branch_feed.h>
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_data_info.h>

#include <exception>

namespace velorin {

using namespace orgtables;

namespace {

// Keeps the first failure of a sequence of clean-up steps, each of which runs
// whatever the steps before it did.
class FirstFailure {
public:
    template <typename F> void Run(F&& step) {
        try {
            step();
        } catch (...) {
            if (!failure_) {
                failure_ = std::current_exception();
            }
        }
    }
    bool Failed() const { return static_cast<bool>(failure_); }
    void Rethrow() const {
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

private:
    std::exception_ptr failure_;
};

} // namespace

OrgSource::OrgSource(const QByteArray& fileName)
    : database_(std::make_unique<DemoDatabase>(fileName)),
      personTable_(std::make_unique<DbTable>(database_.get(), kPersonTable,
                                             QStringList{QString(kPersonId)})),
      orgTable_(std::make_unique<DbTable>(database_.get(), kOrgTable,
                                          QStringList{QString(kLevel), QString(kCode)})) {
    // Levels are numbers, however the file stores them.
    orgTable_->CompareAsNumbers(kLevel);
}

OrgSource::OrgSource(std::unique_ptr<PrivateCopy> copy) : OrgSource(copy->FileName()) {
    describedName_ = copy->Name();
    describedWarnings_ = copy->Warnings();
    copy_ = std::move(copy);
}

OrgSource::~OrgSource() = default;

QString OrgSource::DisplayName() const {
    return describedName_.isEmpty() ? database_->QuotedPath() : describedName_;
}

void OrgSource::Open() {
    personTable_->Open();
    orgTable_->Open();
}

void OrgSource::Load(TOrgChart& chart, int levelLimit, LoadOutcome& outcome) {
    FirstFailure failure;
    auto scratch = std::make_unique<TOrgBaseDataInfo>();
    scratch->ContentInfo().Font.SetColor(clBlack);
    auto feed = std::make_unique<TDataControl>();
    feed->SetRootCode(kRootCode);
    auto checks = std::make_unique<RowChecks>(QString(kOrgTable));
    bool orgSuspended = false;
    bool personSuspended = false;

    failure.Run([&] {
        // The range changes and the walk read one state of the file.
        const ReadSnapshot snapshot(*database_);
        orgTable_->DisableControls();
        orgSuspended = true;
        personTable_->DisableControls();
        personSuspended = true;
        personTable_->CancelRange();
        if (levelLimit == -1) {
            orgTable_->CancelRange();
        } else {
            orgTable_->SetRange({1}, {levelLimit});
        }
        // Data checked where it came from is not checked again here.
        FeedReader(*orgTable_, *personTable_)
            .ReadRows(*feed, *scratch, describedWarnings_ ? nullptr : checks.get());
        // What a walk read is not needed while the chart is built from it.
        orgTable_->ReleaseRowsUnlessShown();
        personTable_->ReleaseRowsUnlessShown();
    });
    database_->ReleaseCache();

    // The warnings are settled before the build, so that the rows they look
    // at are freed before the chart takes its room. A load that fails, the
    // build included, has not read to its end.
    const RowWarnings warnings =
        describedWarnings_
            ? RowWarnings()
            : checks->Settle(levelLimit == -1 ? QString()
                                              : QStringLiteral("in levels 1 to %1").arg(levelLimit),
                             QString(kRootCode));
    checks.reset();

    // Clean-up: the chart is built from whatever was read, and every later
    // step runs even when an earlier one fails.
    if (!branch_.isEmpty()) {
        auto branch = std::make_unique<TDataControl>();
        branchFound_ = CopyBranch(*feed, branch_, *branch);
        feed = std::move(branch);
    }
    outcome.units = feed->NodeCount();
    scratch.reset();
    failure.Run([&] { chart.BuildChart(std::move(feed)); });
    if (orgSuspended) {
        failure.Run([&] { orgTable_->EnableControls(); });
    }
    if (personSuspended) {
        failure.Run([&] { personTable_->EnableControls(); });
    }
    outcome.warnings = describedWarnings_ ? *describedWarnings_ : warnings.Lines(!failure.Failed());
    failure.Rethrow();
}

} // namespace velorin
