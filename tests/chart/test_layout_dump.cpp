/*
 * Checks the JSON text that LayoutDumpJson writes for a chart, both as exact bytes and as parsed
 * values. One fixed table of units is fed through TDataControl into BuildChart, and the dump is
 * compared with a golden file, with later builds and with the chart's own registry. Other cases
 * skip the feed and place a box, a line or a label by hand after SetupPageArea, so that each
 * number or character in the dump can be predicted. Each case makes its own charts; what they
 * share is the constant table, so changing a row affects the golden file and the counts checked
 * below.
 */
#include "chart/build_fixtures.h"
#include "support/testenv.h"
#include <velorin/chart/layout_dump.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace velorin;

using namespace fixtures;

namespace {

struct Unit {
    const char* code;
    const char* name;
    double level;
    // Code of the unit above this one. The rows of the table name a unit only after its own row.
    const char* high;
    // "01" makes a side box; the table's other rows have "00".
    const char* type;
    const char* duty; // null: no person found
    const char* person;
};

// Boxes described the way the demo loader describes them: the name, a blank,
// the duty, a blank and the person, or three "NA" lines without a person.
void AddDescribedUnit(TDataControl& feed, const Unit& u) {
    TOrgBaseDataInfo info;
    info.ContentInfo().Font.SetColor(clBlack);
    info.SetCode(QString::fromUtf8(u.code));
    info.ContentInfo().Font.SetSize(9);
    TOrgItemList& items = info.ContentInfo().Items;
    // AddLine hands back the style of the new line, so each line is formatted after it is added
    // and before the next one is.
    TItemStyle* name = items.AddLine(QString::fromUtf8(u.name));
    name->Font.SetBold(true);
    name->Font.SetSize(10);
    name->Alignment = 2;
    items.AddLine(QStringLiteral(" "));
    // Both branches add three lines, so a unit has five lines with or without a person: the name,
    // a blank, and these three. The person is read only when there is a duty, so a row with a duty
    // needs a person too.
    if (u.duty) {
        TItemStyle* duty = items.AddLine(QString::fromUtf8(u.duty));
        duty->Font.SetBold(true);
        duty->Font.SetUnderline(true);
        duty->Alignment = 2;
        items.AddLine(QStringLiteral(" "));
        items.AddLine(QString::fromUtf8(u.person))->Alignment = 2;
    } else {
        for (int i = 0; i < 3; ++i) {
            items.AddLine(QStringLiteral("NA"));
        }
    }
    info.ContentInfo().MinWidthChars = 12;
    info.ContentInfo().MaxWidthChars = 20;
    // Equal limits, so the line count of 6 does not depend on the five lines added above.
    info.ContentInfo().MinLines = 6;
    info.ContentInfo().MaxLines = 6;
    // The side flag is derived from the same type that is passed to AddNode, so the description
    // and the node agree: S0001 with "01" gives true, B0001 with "00" gives false.
    info.SetSideBox(QString::fromUtf8(u.type) == QLatin1String("01"));
    feed.AddNode(info.GetCode(), QString::fromUtf8(u.name), u.level, QString::fromUtf8(u.high),
                 QString::fromUtf8(u.type), &info);
}

// Thirteen units on three levels, two of them side boxes (S0001 and S0002) and one without a
// person (C0002). The names mix Korean and Latin text, and schema() relies on both the count of 13
// and the place of A0000.
const Unit kSmallOrganisation[] = {
    {"A0000", "대표이사", 1, "", "00", "대표이사", "김민준 Kim Minjun"},
    {"B0001", "경영지원본부", 2, "A0000", "00", "본부장", "이서연 Lee Seoyeon"},
    {"B0002", "영업본부", 2, "A0000", "00", "본부장", "박도윤 Park Doyun"},
    {"B0003", "연구개발본부 R&D", 2, "A0000", "00", "본부장", "최하은 Choi Haeun"},
    {"S0001", "감사실", 2, "A0000", "01", "실장", "정우진 Jung Woojin"},
    {"C0001", "인사팀", 3, "B0001", "00", "팀장", "강지우 Kang Jiwoo"},
    {"C0002", "재무팀", 3, "B0001", "00", nullptr, nullptr},
    {"C0003", "국내영업팀", 3, "B0002", "00", "팀장", "조서준 Cho Seojun"},
    {"C0004", "해외영업팀 Overseas Sales", 3, "B0002", "00", "팀장", "윤지호 Yoon Jiho"},
    {"S0002", "비서실", 3, "B0002", "01", "실장", "장예은 Jang Yeeun"},
    {"C0005", "Platform Team", 3, "B0003", "00", "Lead", "Hannah Lim 임하은"},
    {"C0006", "연구기획팀", 3, "B0003", "00", "팀장", "한시우 Han Siwoo"},
    {"C0007", "Quality Lab", 3, "B0003", "00", "팀장", "오유나 Oh Yuna"},
};

void FillSmallOrganisation(TDataControl& feed) {
    feed.SetRootCode(QStringLiteral("A0000"));
    for (const Unit& u : kSmallOrganisation) {
        AddDescribedUnit(feed, u);
    }
    feed.TextsInfo.AddText(10, 10, QStringLiteral("Velorin 조직도"));
}

} // namespace

class TestLayoutDump : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void smallOrganisation() {
        TOrgChart chart;
        chart.PageControl().SetBeginColPage(2);
        chart.PageControl().SetPageOutLine(true);
        TDataControl feed;
        FillSmallOrganisation(feed);
        chart.BuildChart(&feed, true);
        const QByteArray dump = LayoutDumpJson(chart);
        QVERIFY(MatchesGolden(QStringLiteral("layout_small_org.json"), dump));
        // The same chart is built again from the same feed. Boxes left over from the first build,
        // or a feed emptied by it, would make the dumps differ.
        chart.BuildChart(&feed, true);
        QCOMPARE(LayoutDumpJson(chart), dump);
        // A build that uses its feed up, its boxes taking the descriptions
        // over, lays out the same chart.
        auto usedUp = std::make_unique<TDataControl>();
        FillSmallOrganisation(*usedUp);
        TOrgChart other;
        // The dump records the first column page and the outline flag, so this chart needs the
        // same settings as the first before the two can be compared.
        other.PageControl().SetBeginColPage(2);
        other.PageControl().SetPageOutLine(true);
        other.BuildChart(std::move(usedUp));
        QCOMPARE(LayoutDumpJson(other), dump);
    }

    void schema() {
        TOrgChart chart;
        chart.PageControl().SetBeginColPage(2);
        chart.PageControl().SetPageOutLine(true);
        TDataControl feed;
        FillSmallOrganisation(feed);
        chart.BuildChart(&feed, true);
        const QByteArray dump = LayoutDumpJson(chart);
        // Compared as raw text because parsing would hide the spacing and the order of the keys.
        // The text stops before the value of colPages, which is left open.
        QVERIFY(dump.startsWith("{\"zoomPercent\": 100, \"zoomScale\": 1.0,\n \"page\": "
                                "{\"widthPx\": 1090, \"heightPx\": 763, \"colPages\": "));
        QJsonParseError error;
        const QJsonObject root = QJsonDocument::fromJson(dump, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(root.value("panelOffset").toArray(), QJsonArray({3015, 3015}));
        // The chart starts on column page 2, one page width of 1090 to the right of the panel
        // offset: 3015 + 1090 = 4105. The row page is still the first, so the top stays 3015.
        QCOMPARE(root.value("chartOrigin").toArray(), QJsonArray({4105, 3015}));
        QCOMPARE(root.value("page").toObject().value("beginColPage").toInt(), 2);
        QCOMPARE(root.value("page").toObject().value("outline").toBool(), true);

        // Boxes in registry order, each followed by its side boxes.
        const QJsonArray boxes = root.value("boxes").toArray();
        QCOMPARE(boxes.size(), 13);
        // Counts the main boxes met so far. Side boxes do not advance it, so it stays in step with
        // MainItem.
        int registry = 0;
        for (int i = 0; i < boxes.size(); ++i) {
            const QJsonObject box = boxes.at(i).toObject();
            const QStringList keys = {"code", "parent", "side",   "visible", "left",
                                      "top",  "width",  "height", "lines"};
            for (const QString& key : keys) {
                QVERIFY2(box.contains(key), qPrintable(key));
            }
            if (!box.value("side").toBool()) {
                QCOMPARE(box.value("code").toString(),
                         chart.Boxes().MainItem(registry++)->DataInfo().GetCode());
            } else {
                // The box just before a side box is either its parent or another side box of the
                // same parent.
                const QJsonObject before = boxes.at(i - 1).toObject();
                QVERIFY(before.value("code") == box.value("parent") ||
                        before.value("parent") == box.value("parent"));
            }
        }
        // The loop shows only that the dumped main boxes match the start of the registry; this
        // shows that none is missing at its end.
        QCOMPARE(registry, chart.Boxes().MainCount());
        // A new parent enters the registry after its children.
        const QJsonObject root4 = boxes.at(4).toObject();
        QCOMPARE(root4.value("code").toString(), QStringLiteral("A0000"));
        QVERIFY(root4.value("parent").isNull());
        QCOMPARE(root4.value("lines").toArray().at(0).toString(), QStringLiteral("대표이사"));

        const QJsonArray groups = root.value("groups").toArray();
        QCOMPARE(groups.size(), chart.LineGroups().GroupCount());
        // Groups do not follow the order of the boxes: A0000 is box 4 but leads the first group.
        QCOMPARE(groups.at(0).toObject().value("members").toArray().at(0).toString(),
                 QStringLiteral("A0000"));
        QCOMPARE(root.value("labels").toArray().size(), chart.TextsInfo().TextCount());
    }

    void segmentsAndLabels() {
        TOrgChart chart;
        chart.SetupPageArea();
        TOrgBaseDataInfo info;
        FillDescription(info, QStringLiteral("A"), false);
        TOrgBase* box = chart.AddBox(3100, 3100, info, true);
        auto* line = new TOrgLine(&chart);
        line->SetBounds(3140, 3140, 10, 25);
        line->SetDirection(drUpDown);
        line->SetTag(1000);
        line->LineKind = QStringLiteral("M");
        TOrgLineGroup group;
        group.AddMember(box);
        // The role "U" is given here, when the line joins the group, while "kind" in the dump
        // comes from the line's own LineKind.
        group.AppendLine(QStringLiteral("U"), line);
        chart.AddLineGroup(group);
        TOrgLabel* label = chart.TextsInfo().AddText(3020, 3030, QStringLiteral("Title"));
        // Explicit bounds, so the expected width of 40 and height of 15 do not rest on measuring
        // the text.
        label->SetBounds(3020, 3030, 40, 15);
        const QByteArray dump = LayoutDumpJson(chart);
        QVERIFY(dump.contains("{\"members\": [\"A\"], \"lines\": [\n    {\"role\": \"U\", "
                              "\"kind\": \"M\", \"direction\": \"drUpDown\", \"left\": 3140, "
                              "\"top\": 3140, \"width\": 10, \"height\": 25, \"tag\": 1000, "
                              "\"visible\": true}]}"));
        QVERIFY(dump.contains("{\"caption\": \"Title\", \"left\": 3020, \"top\": 3030, "
                              "\"width\": 40, \"height\": 15}"));
    }

    void textIsEscaped() {
        TOrgChart chart;
        chart.SetupPageArea();
        // A quote, a backslash, a newline, a tab, a control character, and characters that take
        // three, two and four bytes in UTF-8.
        const QString code =
            QStringLiteral("q\"b\\n\nt\tc") + QChar(1) + QStringLiteral("가é\U0001F600");
        TOrgBaseDataInfo info;
        FillDescription(info, code, false);
        // Half of a surrogate pair, which has no UTF-8 form of its own; the dump has to write it
        // as an escape.
        info.ContentInfo().Items.AddLine(QString(QChar(0xD800)));
        chart.AddBox(3100, 3100, info, true);
        const QByteArray dump = LayoutDumpJson(chart);
        QJsonParseError error;
        const QJsonObject root = QJsonDocument::fromJson(dump, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject box = root.value("boxes").toArray().at(0).toObject();
        QCOMPARE(box.value("code").toString(), code);
        QVERIFY(dump.contains("\\ud800"));
        QVERIFY(dump.contains(
            "\"code\": \"q\\\"b\\\\n\\nt\\tc\\u0001\xea\xb0\x80\xc3\xa9\xf0\x9f\x98\x80\""));
    }

    // Texts without escapes, short and long, in one, two and three bytes a
    // character, come out as their UTF-8.
    void plainTextIsItsUtf8() {
        // Lengths lie on both sides of 128 characters, and their byte counts differ widely: 128
        // three-byte characters make 384 bytes, 129 two-byte ones make 258, and 127 letters with a
        // three-byte character at the end make 130.
        const QStringList texts{QStringLiteral("Plain A-1 ~"),
                                QStringLiteral("가é A"),
                                QString(128, QChar(0xAC00)),
                                QString(129, QChar(0xE9)),
                                QString(127, QLatin1Char('x')) + QChar(0xFFFD),
                                QString()};
        TOrgChart chart;
        chart.SetupPageArea();
        TOrgBaseDataInfo info;
        FillDescription(info, QStringLiteral("P"), false);
        for (const QString& text : texts) {
            info.ContentInfo().Items.AddLine(text);
        }
        chart.AddBox(3100, 3100, info, true);
        const QByteArray dump = LayoutDumpJson(chart);
        QJsonParseError error;
        const QJsonObject root = QJsonDocument::fromJson(dump, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray lines =
            root.value("boxes").toArray().at(0).toObject().value("lines").toArray();
        for (const QString& text : texts) {
            // The leading comma means a text is found only as a later entry of a list, behind the
            // lines that come before it.
            QVERIFY(dump.contains(", \"" + text.toUtf8() + "\""));
            QVERIFY(lines.contains(text));
        }
    }

    void emptyChart() {
        TOrgChart chart;
        chart.SetupPageArea();
        chart.BuildChart(nullptr, false);
        // Without a feed the lists are empty, yet one page remains, with sheet A1 at the panel
        // offset. The chart starts on column page 1, so its origin equals that offset.
        QCOMPARE(LayoutDumpJson(chart),
                 QByteArray("{\"zoomPercent\": 100, \"zoomScale\": 1.0,\n"
                            " \"page\": {\"widthPx\": 1090, \"heightPx\": 763, \"colPages\": 1, "
                            "\"rowPages\": 1, \"beginColPage\": 1, \"beginRowPage\": 1, "
                            "\"outline\": false},\n"
                            " \"panelOffset\": [3015, 3015], \"chartOrigin\": [3015, 3015],\n"
                            " \"boxes\": [],\n \"groups\": [],\n \"labels\": [],\n"
                            " \"sheets\": [\n  {\"label\": \"A1\", \"page\": 1, \"left\": 3015, "
                            "\"top\": 3015, \"width\": 1090, \"height\": 763}]}\n"));
        // Set directly, with no new layout, since only the number's form matters: 7/12 needs these
        // sixteen digits to read back as the same double.
        chart.ZoomScale = 7.0 / 12.0;
        QVERIFY(LayoutDumpJson(chart).contains("\"zoomScale\": 0.5833333333333334,"));
    }
};

VELORIN_TEST_MAIN(TestLayoutDump)
#include "test_layout_dump.moc"
