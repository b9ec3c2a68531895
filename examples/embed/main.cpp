// A host program that shows an organisation chart it fills in code.
//
//   velorin-embed              a window with the chart and a zoom chooser
//   velorin-embed --pdf FILE   writes the chart's pages to FILE and exits
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_data_info.h>
#include <velorin/print/pdf_export.h>
#include <velorin/widgets/org_control.h>

#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

// The host's own names: nothing of the component collides with them.
struct Canvas {};
struct Element {};
constexpr int clBlack = 0;

namespace {

struct Unit {
    const char* code;
    const char* name;
    int level;
    const char* parent;
    bool side;
};

constexpr Unit kUnits[] = {
    {"A", "Board", 1, "", false},          {"S", "Audit", 2, "A", true},
    {"B", "Sales", 2, "A", false},         {"C", "Engineering", 2, "A", false},
    {"D", "Operations", 2, "A", false},    {"B1", "Domestic Sales", 3, "B", false},
    {"B2", "Export Sales", 3, "B", false}, {"C1", "Platform", 3, "C", false},
    {"C2", "Products", 3, "C", false},     {"D1", "Purchasing", 3, "D", false},
};

// The node feed a host fills from wherever its organisation lives.
void FillFeed(velorin::TDataControl& feed) {
    feed.SetRootCode(QStringLiteral("A"));
    for (const Unit& unit : kUnits) {
        velorin::TOrgBaseDataInfo box;
        box.SetCode(QString::fromUtf8(unit.code));
        box.SetSideBox(unit.side);
        box.ContentInfo().Font.SetSize(9);
        velorin::TItemStyle* title = box.ContentInfo().Items.AddLine(QString::fromUtf8(unit.name));
        title->Font.SetBold(true);
        title->Alignment = 2;
        box.ContentInfo().MinWidthChars = 10;
        box.ContentInfo().MaxWidthChars = 16;
        box.ContentInfo().MinLines = 2;
        box.ContentInfo().MaxLines = 2;
        feed.AddNode(box.GetCode(), QString::fromUtf8(unit.name), unit.level,
                     QString::fromUtf8(unit.parent),
                     unit.side ? QStringLiteral("01") : QStringLiteral("00"), &box);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const qsizetype pdfAt = args.indexOf(QStringLiteral("--pdf"));
    const bool headless = pdfAt >= 0;
    if (headless && pdfAt + 1 >= args.size()) {
        std::fprintf(stderr, "usage: velorin-embed [--pdf FILE]\n");
        return 2;
    }

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* zoom = new QComboBox(&window);
    for (int percent : {50, 75, 100, 150}) {
        zoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    }
    zoom->setCurrentIndex(2);
    // `true`: created by embedding code, so no about message.
    auto* chart = new velorin::TOrgControl(&window, true);
    layout->addWidget(zoom);
    layout->addWidget(chart, 1);

    velorin::TDataControl feed;
    FillFeed(feed);
    chart->BuildChart(&feed, true);
    QObject::connect(zoom, &QComboBox::activated, chart,
                     [zoom, chart] { chart->SetZoom(zoom->currentData().toInt()); });

    if (headless) {
        QString error;
        if (!velorin::SavePagesAsPdf(chart->Chart(), args[pdfAt + 1], &error)) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(error));
            return 1;
        }
        std::printf("pages: %d\n", static_cast<int>(chart->Chart().PagePictures().size()));
        return 0;
    }
    window.resize(1000, 700);
    window.show();
    return QApplication::exec();
}
