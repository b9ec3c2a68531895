// A host whose organisation lives in a Qt item model: an editable table of
// units beside the chart of them. Editing a cell, adding or removing rows
// rebuilds the chart once per batch of changes.
//
//   velorin-item-model              the table and the chart in a window
//   velorin-item-model --pdf FILE   adds a batch of rows, writes the pages
//                                   of the rebuilt chart to FILE and exits
#include <velorin/chart/data_control.h>
#include <velorin/chart/item_model_feed.h>
#include <velorin/print/pdf_export.h>
#include <velorin/widgets/org_control.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStringList>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

// Columns of the host's table.
enum Column { Code, Parent, Name, Duty, Person, Type, ColumnCount };

void AddUnit(QStandardItemModel& model, const QStringList& cells) {
    QList<QStandardItem*> row;
    for (const QString& cell : cells) {
        row << new QStandardItem(cell);
    }
    model.appendRow(row);
}

void FillModel(QStandardItemModel& model) {
    model.setHorizontalHeaderLabels({"Code", "Parent", "Name", "Duty", "Person", "Type"});
    AddUnit(model, {"A", "", "Board", "Chair", "Kim Min-jun", "00"});
    AddUnit(model, {"S", "A", "Audit", "Auditor", "Lee Seo-yeon", "01"});
    AddUnit(model, {"B", "A", "Sales", "Director", "Park Ji-ho", "00"});
    AddUnit(model, {"C", "A", "Engineering", "Director", "Choi Yu-na", "00"});
    AddUnit(model, {"B1", "B", "Domestic Sales", "Manager", "Jung Ha-eun", "00"});
    AddUnit(model, {"C1", "C", "Platform", "", "", "00"});
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const qsizetype pdfAt = args.indexOf(QStringLiteral("--pdf"));
    const bool headless = pdfAt >= 0;
    if (headless && pdfAt + 1 >= args.size()) {
        std::fprintf(stderr, "usage: velorin-item-model [--pdf FILE]\n");
        return 2;
    }

    QStandardItemModel model(0, ColumnCount);
    FillModel(model);

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* side = new QVBoxLayout;
    auto* table = new QTableView(&window);
    table->setModel(&model);
    table->horizontalHeader()->setStretchLastSection(true);
    auto* addTeams = new QPushButton(QStringLiteral("Add three teams under Sales"), &window);
    side->addWidget(table, 1);
    side->addWidget(addTeams);
    layout->addLayout(side, 1);
    auto* chart = new velorin::TOrgControl(&window, true); // true: no about message
    layout->addWidget(chart, 2);

    // The feed reads the model's columns; the chart follows its changes.
    velorin::ItemModelFields fields;
    fields.code = {Code};
    fields.parent = {Parent};
    fields.name = {Name};
    fields.duty = {Duty};
    fields.person = {Person};
    fields.type = {Type};
    velorin::ItemModelFeed feed(&model, fields);
    feed.SetRootCode(QStringLiteral("A"));
    int builds = 0;
    const auto rebuild = [&] {
        // The build uses the nodes up: the boxes take their descriptions over.
        chart->BuildChart(feed.MakeFeed());
        ++builds;
    };
    rebuild();
    QObject::connect(&feed, &velorin::ItemModelFeed::Changed, chart, rebuild);

    // Three rows in one go: the chart is rebuilt once, after the last.
    const auto addThreeTeams = [&model] {
        const int next = model.rowCount();
        for (int i = 0; i < 3; ++i) {
            AddUnit(model, {QStringLiteral("T%1").arg(next + i), "B",
                            QStringLiteral("Team %1").arg(next + i), "Lead", "", "00"});
        }
    };
    QObject::connect(addTeams, &QPushButton::clicked, &model, addThreeTeams);

    if (headless) {
        addThreeTeams();
        QCoreApplication::processEvents();
        QString error;
        if (!velorin::SavePagesAsPdf(chart->Chart(), args[pdfAt + 1], &error)) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(error));
            return 1;
        }
        std::printf("units: %d\nbuilds: %d\npages: %d\n", model.rowCount(), builds,
                    static_cast<int>(chart->Chart().PagePictures().size()));
        return 0;
    }
    window.resize(1200, 700);
    window.show();
    return QApplication::exec();
}
