/*
 * Turns one unit's plain strings into the text lines, fonts and size limits of its box
 * description. The content font is set and the old lines are cleared before anything is added, so
 * filling the same description twice does not pile up lines; each styled line is then changed
 * through the pointer AddLine returned for it.
 */
#include <velorin/chart/unit_description.h>

#include <velorin/chart/org_data_info.h>

#include <cstdint>

namespace velorin {

namespace {

constexpr std::uint8_t kCentred = 2;

} // namespace

void DescribeUnit(TOrgBaseDataInfo& description, const QString& code, const QString& name,
                  const QString& type, const UnitPerson* person) {
    description.SetCode(code);
    TOrgContentInfo& content = description.ContentInfo();
    // Lines start from the content font, so the size is set before any line.
    content.Font.SetSize(9);
    content.Items.ClearLines();

    TItemStyle* line = content.Items.AddLine(name);
    line->Font.SetBold(true);
    line->Font.SetSize(10);
    line->Alignment = kCentred;

    content.Items.AddLine(QStringLiteral(" "));

    if (person) {
        line = content.Items.AddLine(person->Duty);
        line->Font.SetBold(true);
        line->Font.SetUnderline(true);
        line->Font.SetSize(9);
        line->Alignment = kCentred;

        content.Items.AddLine(QStringLiteral(" "));

        line = content.Items.AddLine(person->Name);
        line->Font.SetBold(false);
        line->Font.SetUnderline(false);
        line->Font.SetSize(9);
        line->Alignment = kCentred;
    } else {
        // These take the places of duty, blank and name, so a unit without a person also has 2 + 3
        // = 5 lines. They get no styling of their own.
        for (int i = 0; i < 3; ++i) {
            content.Items.AddLine(QStringLiteral("NA"));
        }
    }

    content.MinWidthChars = 12;
    content.MaxWidthChars = 20;
    content.MinLines = 6;
    content.MaxLines = 6;
    // Exact comparison: " 01", "01 " or "1" are ordinary units.
    description.SetSideBox(type == QLatin1String(kStaffTypeCode));
}

} // namespace velorin
