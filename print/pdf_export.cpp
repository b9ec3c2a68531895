// Placeholder: PDF export of the rendered pages.
#include "print/pdf_export.h"

#include "chart/org_chart.h"

bool SavePagesAsPdf(TOrgChart&, const QString&, QString* error) {
    if (error) {
        *error = QStringLiteral("not available");
    }
    return false;
}
