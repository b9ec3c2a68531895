#include <velorin/chart/layout_dump.h>

#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>
#include <velorin/chart/sheets.h>

#include <QLocale>
#include <QString>

namespace velorin {

namespace {

// Builds the JSON text with a fixed key order and fixed number formatting.
class JsonWriter {
public:
    QByteArray Result() const { return out_.toUtf8(); }

    JsonWriter& Raw(const char* text) {
        out_ += QLatin1String(text);
        return *this;
    }
    JsonWriter& Key(const char* key) {
        out_ += QLatin1Char('"') + QLatin1String(key) + QLatin1String("\": ");
        return *this;
    }
    JsonWriter& Int(int value) {
        out_ += QString::number(value);
        return *this;
    }
    JsonWriter& Bool(bool value) { return Raw(value ? "true" : "false"); }
    // Shortest text that reads back to the same double, always with a
    // fraction or an exponent so that it reads as a real number.
    JsonWriter& Real(double value) {
        QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
            text += QLatin1String(".0");
        }
        out_ += text;
        return *this;
    }
    JsonWriter& String(const QString& text) {
        out_ += QLatin1Char('"');
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = text.at(i);
            const char16_t u = c.unicode();
            if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                out_ += c;
                out_ += text.at(++i);
            } else if (u == '"' || u == '\\') {
                out_ += QLatin1Char('\\');
                out_ += c;
            } else if (u == '\n') {
                out_ += QLatin1String("\\n");
            } else if (u == '\r') {
                out_ += QLatin1String("\\r");
            } else if (u == '\t') {
                out_ += QLatin1String("\\t");
            } else if (u < 0x20 || c.isSurrogate()) {
                // Other control characters, and halves of surrogate pairs
                // that stand alone, which UTF-8 cannot carry.
                out_ += QStringLiteral("\\u%1").arg(static_cast<int>(u), 4, 16, QLatin1Char('0'));
            } else {
                out_ += c;
            }
        }
        out_ += QLatin1Char('"');
        return *this;
    }
    JsonWriter& Geometry(int left, int top, int width, int height) {
        Key("left").Int(left).Raw(", ").Key("top").Int(top).Raw(", ");
        return Key("width").Int(width).Raw(", ").Key("height").Int(height);
    }

private:
    QString out_;
};

const char* DirectionName(TLineDirection direction) {
    switch (direction) {
    case drLeftRight:
        return "drLeftRight";
    case drUpDown:
        return "drUpDown";
    case drTopLeftBottomRight:
        return "drTopLeftBottomRight";
    case drTopRightBottomLeft:
        return "drTopRightBottomLeft";
    }
    return "drLeftRight";
}

void WriteBox(JsonWriter& w, const TOrgBase& box) {
    const TOrgBaseDataInfo& info = box.DataInfo();
    w.Raw("  {").Key("code").String(info.GetCode()).Raw(", ").Key("parent");
    if (box.ParentBox()) {
        w.String(box.ParentBox()->DataInfo().GetCode());
    } else {
        w.Raw("null");
    }
    w.Raw(", ").Key("side").Bool(info.SideBox()).Raw(", ").Key("visible").Bool(box.Visible());
    w.Raw(", ").Geometry(box.Left(), box.Top(), box.Width(), box.Height());
    w.Raw(", ").Key("lines").Raw("[");
    const TOrgItemList& items = info.ContentInfo().Items;
    for (int i = 0; i < items.LineCount(); ++i) {
        w.Raw(i ? ", " : "").String(items.LineText(i));
    }
    w.Raw("]}");
}

void WriteGroup(JsonWriter& w, const TOrgLineGroup& group) {
    w.Raw("  {").Key("members").Raw("[");
    const TOrgList& members = group.Members();
    bool first = true;
    for (const auto& list : {&members.MainList(), &members.SideList()}) {
        for (const auto& entry : *list) {
            w.Raw(first ? "" : ", ").String(entry.second->DataInfo().GetCode());
            first = false;
        }
    }
    w.Raw("], ").Key("lines").Raw("[");
    for (int i = 0; i < group.LineCount(); ++i) {
        const TOrgLine& line = *group.LineAt(i);
        w.Raw(i ? ",\n    {" : "\n    {").Key("role").String(group.LineName(i));
        w.Raw(", ").Key("kind").String(line.LineKind);
        w.Raw(", ").Key("direction").Raw("\"").Raw(DirectionName(line.Direction())).Raw("\"");
        w.Raw(", ").Geometry(line.Left(), line.Top(), line.Width(), line.Height());
        w.Raw(", ").Key("tag").Int(line.Tag()).Raw(", ").Key("visible").Bool(line.Visible());
        w.Raw("}");
    }
    w.Raw("]}");
}

} // namespace

QByteArray LayoutDumpJson(const TOrgChart& chart, const std::vector<int>* printedSheets) {
    JsonWriter w;
    const TPageControl& page = chart.PageControl();
    const PageMetrics& metrics = chart.Metrics();
    w.Raw("{").Key("zoomPercent").Int(chart.ZoomPercent).Raw(", ");
    w.Key("zoomScale").Real(chart.ZoomScale).Raw(",\n ");
    w.Key("page").Raw("{").Key("widthPx").Int(metrics.pageWidthPx);
    w.Raw(", ").Key("heightPx").Int(metrics.pageHeightPx);
    w.Raw(", ").Key("colPages").Int(page.ColPages());
    w.Raw(", ").Key("rowPages").Int(page.RowPages());
    w.Raw(", ").Key("beginColPage").Int(page.BeginColPage());
    w.Raw(", ").Key("beginRowPage").Int(page.BeginRowPage());
    w.Raw(", ").Key("outline").Bool(page.PageOutLine()).Raw("},\n ");
    w.Key("panelOffset").Raw("[").Int(chart.PanelOffsetX()).Raw(", ").Int(chart.PanelOffsetY());
    w.Raw("], ").Key("chartOrigin").Raw("[").Int(chart.ChartOriginX()).Raw(", ");
    w.Int(chart.ChartOriginY()).Raw("],\n ");

    w.Key("boxes").Raw("[");
    bool first = true;
    const TOrgList& boxes = chart.Boxes();
    for (int i = 0; i < boxes.MainCount(); ++i) {
        const TOrgBase* box = boxes.MainItem(i);
        w.Raw(first ? "\n" : ",\n");
        first = false;
        WriteBox(w, *box);
        const TOrgList& children = box->Children();
        for (int s = 0; s < children.SideCount(); ++s) {
            w.Raw(",\n");
            WriteBox(w, *children.SideItem(s));
        }
    }
    w.Raw("],\n ").Key("groups").Raw("[");
    const TOrgLineGroupList& groups = chart.LineGroups();
    for (int g = 0; g < groups.GroupCount(); ++g) {
        w.Raw(g ? ",\n" : "\n");
        WriteGroup(w, *groups.GroupAt(g));
    }
    w.Raw("],\n ").Key("labels").Raw("[");
    const TOrgTextsInfo& labels = chart.TextsInfo();
    for (int t = 0; t < labels.TextCount(); ++t) {
        const TOrgLabel& label = *labels.TextAt(t);
        w.Raw(t ? ",\n  {" : "\n  {").Key("caption").String(label.Caption()).Raw(", ");
        w.Geometry(label.Left(), label.Top(), label.Width(), label.Height()).Raw("}");
    }
    w.Raw("],\n ").Key("sheets").Raw("[");
    const std::vector<Sheet> sheets = ChartSheets(chart);
    std::vector<int> all;
    if (!printedSheets) {
        for (size_t i = 0; i < sheets.size(); ++i) {
            all.push_back(static_cast<int>(i));
        }
        printedSheets = &all;
    }
    bool firstSheet = true;
    for (int index : *printedSheets) {
        if (index < 0 || index >= static_cast<int>(sheets.size())) {
            continue;
        }
        const Sheet& sheet = sheets[static_cast<size_t>(index)];
        w.Raw(firstSheet ? "\n  {" : ",\n  {").Key("label").String(sheet.label).Raw(", ");
        w.Key("page").Int(sheet.page).Raw(", ");
        w.Geometry(sheet.area.left(), sheet.area.top(), sheet.area.width(), sheet.area.height());
        w.Raw("}");
        firstSheet = false;
    }
    w.Raw("]}\n");
    return w.Result();
}

} // namespace velorin
