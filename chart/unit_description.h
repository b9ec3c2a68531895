#pragma once

#include <QString>

namespace velorin {

class TOrgBaseDataInfo;

// The person shown in a unit's box.
struct UnitPerson {
    QString Duty;
    QString Name;
};

// The type code that makes a unit a staff unit, drawn beside its parent.
inline constexpr char kStaffTypeCode[] = "01";

// Fills `description` as an organisation unit's box: five text lines (the
// unit's name, bold 10 points, centred; a blank; then the person's duty,
// bold and underlined, a blank and the person's name, 9 points, centred, or
// three "NA" lines when `person` is null), 12 to 20 characters wide, six
// lines high, and a side box exactly when `type` is "01".
void DescribeUnit(TOrgBaseDataInfo& description, const QString& code, const QString& name,
                  const QString& type, const UnitPerson* person);

} // namespace velorin
