// Times reading an organisation from the demo's SQLite file plus building its
// chart, and writes the same organisation as a Graphviz DOT digraph whose
// nodes have the sizes and texts of our boxes, so that a general graph layout
// can be timed on the very same tree (bench/side_by_side.sh does both).
// Usage: bench_side_by_side DB_FILE DOT_FILE [--runs K]
// Prints one JSON object on standard output.
#include "bench_support.h"
#include "demo/data_error.h"
#include "demo/org_loader.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_data_info.h>
#include <velorin/chart/org_list.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace velorin;

namespace {

using namespace bench;

// Our boxes are measured in screen pixels at 96 per inch; DOT sizes nodes in inches.
constexpr double kPixelsPerInch = 96.0;

struct Options {
    QString database;
    QString dotFile;
    int runs = 5;
};

struct BuildResult {
    double loadSeconds = 0.0;
    double buildSeconds = 0.0;
    int units = 0;
    std::unique_ptr<TOrgChart> chart;
};

// One cold load of the file into a fresh feed and one build of a fresh chart.
// The chart is returned so that the last run's layout can be written out.
BuildResult LoadAndBuild(const QString& database) {
    using Clock = std::chrono::steady_clock;
    BuildResult result;
    TDataControl feed;
    result.chart = std::make_unique<TOrgChart>();
    const auto start = Clock::now();
    LoadOrganisation(database, feed);
    const auto loaded = Clock::now();
    result.chart->SetupPageArea();
    result.chart->BuildChart(&feed, true);
    const auto built = Clock::now();
    result.loadSeconds = std::chrono::duration<double>(loaded - start).count();
    result.buildSeconds = std::chrono::duration<double>(built - loaded).count();
    result.units = feed.NodeCount();
    return result;
}

// Every box the chart holds, the way the layout dump walks them: each
// registered box followed by its side boxes.
std::vector<const TOrgBase*> ChartBoxes(const TOrgChart& chart) {
    std::vector<const TOrgBase*> boxes;
    const TOrgList& registry = chart.Boxes();
    for (int i = 0; i < registry.MainCount(); ++i) {
        const TOrgBase* box = registry.MainItem(i);
        boxes.push_back(box);
        const TOrgList& children = box->Children();
        for (int s = 0; s < children.SideCount(); ++s) {
            boxes.push_back(children.SideItem(s));
        }
    }
    return boxes;
}

// Text for a double-quoted DOT string used as a label: quotes and
// backslashes escaped (a lone backslash would start a label escape such as
// \N), line breaks inside a text as the label's own line break.
QString DotLabelText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
        } else if (c != QLatin1Char('\r')) {
            out += c;
        }
    }
    return out;
}

QString InchText(int pixels) {
    return QString::number(pixels / kPixelsPerInch, 'f', 4);
}

struct DotCounts {
    int nodes = 0;
    int edges = 0;
};

// The font dot is to measure a box's label in: the family of its first line
// (the unit's name) and the largest size of its lines, in points, which is
// what dot's font sizes are too. A DOT label has one font; the largest size
// keeps dot's text from coming out smaller than ours.
struct LabelFont {
    QString name;
    int points = 0;
    bool operator==(const LabelFont&) const = default;
};

LabelFont BoxLabelFont(const TOrgBase& box) {
    const TOrgItemList& items = box.DataInfo().ContentInfo().Items;
    LabelFont font;
    font.name = items.LineCount() > 0 ? items.Line(0)->Font.Name()
                                      : box.DataInfo().ContentInfo().Font.Name();
    for (int l = 0; l < items.LineCount(); ++l) {
        font.points = std::max(font.points, items.Line(l)->Font.Size());
    }
    if (font.points <= 0) {
        font.points = box.DataInfo().ContentInfo().Font.Size();
    }
    return font;
}

QString FontAttributes(const LabelFont& font) {
    return QStringLiteral("fontname=\"%1\", fontsize=%2")
        .arg(DotLabelText(font.name))
        .arg(font.points);
}

// Writes the chart's boxes as a top-down digraph: one fixed-size box node per
// unit, one edge from each box to every box whose parent it is. Nodes are
// named by their position in the walk, not by code, so that codes which
// differ only in letter case stay apart and need no escaping. The label font
// common to the boxes is set once for all nodes.
DotCounts WriteDot(const TOrgChart& chart, const QString& path) {
    const std::vector<const TOrgBase*> boxes = ChartBoxes(chart);
    QHash<const TOrgBase*, int> ids;
    ids.reserve(static_cast<qsizetype>(boxes.size()));
    for (size_t i = 0; i < boxes.size(); ++i) {
        ids.insert(boxes[i], static_cast<int>(i));
    }
    const LabelFont common = boxes.empty() ? LabelFont{} : BoxLabelFont(*boxes.front());

    QString text;
    text += QLatin1String("digraph organisation {\n  rankdir=TB;\n");
    text += QLatin1String("  node [shape=box, fixedsize=true");
    if (common.points > 0) {
        text += QLatin1String(", ") + FontAttributes(common);
    }
    text += QLatin1String("];\n");
    DotCounts counts;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const TOrgBase& box = *boxes[i];
        const TOrgItemList& items = box.DataInfo().ContentInfo().Items;
        QStringList lines;
        for (int l = 0; l < items.LineCount(); ++l) {
            lines << DotLabelText(items.LineText(l));
        }
        const LabelFont font = BoxLabelFont(box);
        const QString own = font == common ? QString() : FontAttributes(font) + QLatin1String(", ");
        text += QStringLiteral("  n%1 [width=%2, height=%3, %4label=\"%5\"];\n")
                    .arg(i)
                    .arg(InchText(box.Width()), InchText(box.Height()), own,
                         lines.join(QLatin1String("\\n")));
        ++counts.nodes;
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        const auto parent = ids.constFind(boxes[i]->ParentBox());
        if (parent != ids.constEnd()) {
            text += QStringLiteral("  n%1 -> n%2;\n").arg(*parent).arg(i);
            ++counts.edges;
        }
    }
    text += QLatin1String("}\n");

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 ||
        !file.flush()) {
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
    }
    return counts;
}

QString JsonString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c.unicode() < 0x20) {
            out +=
                QStringLiteral("\\u%1").arg(static_cast<int>(c.unicode()), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out + QLatin1Char('"');
}

QString JsonNumbers(const std::vector<double>& values) {
    QStringList parts;
    for (double v : values) {
        parts << QString::number(v, 'f', 6);
    }
    return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
}

bool ParseArguments(const QStringList& args, Options& options) {
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs")) {
            bool ok = false;
            options.runs = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || options.runs < 1) {
                return false;
            }
        } else {
            positional << args[i];
        }
    }
    if (positional.size() != 2) {
        return false;
    }
    options.database = positional[0];
    options.dotFile = positional[1];
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bench::PrepareEnvironment();
    QApplication app(argc, argv);
    bench::UseKoreanLocale();

    Options options;
    if (!ParseArguments(QCoreApplication::arguments().mid(1), options)) {
        std::fprintf(stderr, "usage: bench_side_by_side DB_FILE DOT_FILE [--runs K]\n");
        return 2;
    }
    if (!QFileInfo::exists(options.database)) {
        std::fprintf(stderr, "bench_side_by_side: no such file: %s\n",
                     qPrintable(options.database));
        return 1;
    }

    try {
        // Fonts, glyph caches, the collator and the SQLite driver are made
        // once per process; the first run keeps them out of the figures.
        LoadAndBuild(options.database);

        std::vector<double> totals;
        std::vector<double> loads;
        std::vector<double> builds;
        BuildResult last;
        for (int r = 0; r < options.runs; ++r) {
            last = BuildResult{};
            last = LoadAndBuild(options.database);
            totals.push_back(last.loadSeconds + last.buildSeconds);
            loads.push_back(last.loadSeconds);
            builds.push_back(last.buildSeconds);
        }

        const DotCounts counts = WriteDot(*last.chart, options.dotFile);
        if (counts.nodes != last.units) {
            std::fprintf(stderr,
                         "bench_side_by_side: the chart holds %d boxes for %d units; the DOT "
                         "file has the boxes\n",
                         counts.nodes, last.units);
        }

        const QString json =
            QStringLiteral("{\"units\": %1, \"boxes\": %2, \"edges\": %3, \"runs\": %4, "
                           "\"load_build_seconds_median\": %5, \"load_build_seconds\": %6, "
                           "\"load_seconds_median\": %7, \"build_seconds_median\": %8, "
                           "\"dot_file\": %9}")
                .arg(last.units)
                .arg(counts.nodes)
                .arg(counts.edges)
                .arg(options.runs)
                .arg(QString::number(Median(totals), 'f', 6), JsonNumbers(totals),
                     QString::number(Median(loads), 'f', 6),
                     QString::number(Median(builds), 'f', 6),
                     JsonString(QFileInfo(options.dotFile).absoluteFilePath()));
        std::printf("%s\n", json.toUtf8().constData());
    } catch (const DataError& e) {
        std::fprintf(stderr, "bench_side_by_side: %s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_side_by_side: %s\n", e.what());
        return 1;
    }
    return 0;
}
