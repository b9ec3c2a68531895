#pragma once

#include "support/testenv.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_data_info.h>
#include <velorin/chart/org_line.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include <cstdlib>
#include <vector>

namespace velorin {

// Small helpers shared by the chart build tests.
namespace fixtures {

// A description with one text line: the code.
inline void FillDescription(TOrgBaseDataInfo& info, const QString& code, bool side) {
    info.SetCode(code);
    info.SetSideBox(side);
    info.ContentInfo().Items.ClearLines();
    info.ContentInfo().Items.AddLine(code);
}

// Appends a unit the way the demo loader does: the description's code is the
// unit's code and type "01" makes a side box.
inline void AddUnit(TDataControl& feed, const QString& code, double level, const QString& high,
                    const QString& type = QStringLiteral("00")) {
    TOrgBaseDataInfo info;
    FillDescription(info, code, type == QLatin1String("01"));
    feed.AddNode(code, code, level, high, type, &info);
}

// A unit whose box is at least 12 "W"s wide, as the demo's boxes are.
inline void AddWideUnit(TDataControl& feed, const QString& code, double level, const QString& high,
                        const QString& type = QStringLiteral("00")) {
    TOrgBaseDataInfo info;
    FillDescription(info, code, type == QLatin1String("01"));
    info.ContentInfo().MinWidthChars = 12;
    feed.AddNode(code, code, level, high, type, &info);
}

// Every box on the chart's layer, registered or not.
inline std::vector<TOrgBase*> AllBoxes(const TOrgChart& chart) {
    std::vector<TOrgBase*> boxes;
    for (Element* e : chart.Elements()) {
        if (auto* box = dynamic_cast<TOrgBase*>(e)) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

// The box with exactly this code, main or side; null when there is none.
inline TOrgBase* BoxOf(const TOrgChart& chart, const QString& code) {
    for (TOrgBase* box : AllBoxes(chart)) {
        if (box->DataInfo().GetCode() == code) {
            return box;
        }
    }
    return nullptr;
}

inline int Right(const TOrgBase* box) {
    return box->Left() + box->Width();
}
inline int Bottom(const TOrgBase* box) {
    return box->Top() + box->Height();
}

// Compares `actual` with the golden file tests/data/<name>. With
// VELORIN_UPDATE_GOLDENS=1 in the environment the golden is written instead.
// On a mismatch the actual text is left in the artifact folder for a diff.
inline bool MatchesGolden(const QString& name, const QByteArray& actual) {
    const QString path = testenv::dataDir() + QLatin1Char('/') + name;
    if (qEnvironmentVariableIntValue("VELORIN_UPDATE_GOLDENS") == 1) {
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(actual) == actual.size();
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        qWarning("golden %s is missing", qPrintable(path));
        return false;
    }
    if (in.readAll() == actual) {
        return true;
    }
    QFile out(testenv::artifactDir() + QLatin1Char('/') + name);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(actual);
    }
    qWarning("%s differs from its golden; the actual text is in %s", qPrintable(name),
             qPrintable(out.fileName()));
    return false;
}

} // namespace fixtures

} // namespace velorin
