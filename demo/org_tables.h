#pragma once

#include <QLatin1String>

namespace velorin {

// Names of the two tables the demo reads and of the fields it uses. Field
// names are matched without regard to case.
namespace orgtables {

constexpr QLatin1String kOrgTable("ORGANIZATION_BASE");
constexpr QLatin1String kCode("CODE");
constexpr QLatin1String kName("NAME");
constexpr QLatin1String kPersonId("PERSON_ID");
constexpr QLatin1String kType("TYPE");
constexpr QLatin1String kLevel("LEVEL");
constexpr QLatin1String kHighCode("HIGH_CODE");

constexpr QLatin1String kPersonTable("SaWonList");
constexpr QLatin1String kDutyName("DUTY_NAME");
// The person's name has the field name "NAME" as well.

// The code of the chart's root unit.
constexpr QLatin1String kRootCode("A0000");
// The type that makes a unit a staff unit, drawn as a side box.
constexpr QLatin1String kStaffType("01");

} // namespace orgtables

} // namespace velorin
