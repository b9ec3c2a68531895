// Placeholder: the layout dump.
#include "chart/layout_dump.h"

#include "chart/org_chart.h"

QByteArray LayoutDumpJson(const TOrgChart&) { return QByteArrayLiteral("{}"); }
