/*
 * Builds and deep-copies the description of one chart box. A content's font and alignment flow
 * into its item list as a template, which each added line starts from, so later changes reach new
 * lines only. CopyDataInfo fills the content and frame objects the destination already owns,
 * replacing the old lines.
 */
#include <velorin/chart/org_data_info.h>

#include <stdexcept>

namespace velorin {

void TOrgItemList::SyncTemplate(const TOrgContentInfo& content) {
    Font.Assign(content.Font);
    Alignment = content.Alignment();
}

TItemStyle* TOrgItemList::AddLine(const QString& text) {
    auto line = std::make_unique<TItemStyle>();
    line->Font.Assign(Font);
    line->Alignment = Alignment;
    line->Text = text;
    lines_.push_back(std::move(line));
    // The line lives on the heap, so this pointer survives growth of the vector, until the lines
    // are cleared or reassigned.
    return lines_.back().get();
}

void TOrgItemList::ClearLines() {
    lines_.clear();
}

TItemStyle* TOrgItemList::Line(int index) const {
    // The negative test must precede the cast below, which would turn -1 into a huge size_t.
    if (index < 0 || index >= LineCount()) {
        throw std::out_of_range("TOrgItemList::Line: index out of range");
    }
    return lines_[static_cast<size_t>(index)].get();
}

QString TOrgItemList::LineText(int index) const {
    return Line(index)->Text;
}

void TOrgItemList::AssignLines(const TOrgItemList& source) {
    // Otherwise ClearLines would destroy the lines the loop is about to read.
    if (&source == this) {
        return;
    }
    ClearLines();
    lines_.reserve(source.lines_.size());
    for (const auto& src : source.lines_) {
        TItemStyle* line = AddLine(src->Text);
        // Replaces the template values AddLine has just set, since a source line may differ from
        // both lists' templates.
        line->Font.Assign(src->Font);
        line->Alignment = src->Alignment;
    }
}

TOrgContentInfo::TOrgContentInfo() {
    Font.SetSize(8);
    Font.SetName(QStringLiteral("Arial"));
    // Installed after the two font defaults, so the closing SyncTemplate has to push them.
    Font.SetOnChange([this] { Items.SyncTemplate(*this); });
    MinWidthChars = 0;
    MaxWidthChars = 0;
    alignment_ = 1;
    Items.SyncTemplate(*this);
}

void TOrgContentInfo::SetAlignment(std::uint8_t code) {
    alignment_ = code;
    Items.SyncTemplate(*this);
}

void TOrgContentInfo::CopyFrom(const TOrgContentInfo& source) {
    SetAlignment(source.Alignment());
    Font.Assign(source.Font);
    Items.AssignLines(source.Items);
    MaxWidthChars = source.MaxWidthChars;
    MinWidthChars = source.MinWidthChars;
    MinLines = source.MinLines;
    MaxLines = source.MaxLines;
}

void TOrgBoxInfo::CopyFrom(const TOrgBoxInfo& source) {
    HeaderHeight = source.HeaderHeight;
    HeaderColor = source.HeaderColor;
    BodyColor = source.BodyColor;
    FrameColor = source.FrameColor;
    Visible = source.Visible;
}

TOrgBaseDataInfo::TOrgBaseDataInfo()
    : boxInfo_(std::make_unique<TOrgBoxInfo>()), contentInfo_(std::make_unique<TOrgContentInfo>()) {
}

TOrgBaseDataInfo::~TOrgBaseDataInfo() {
    // Explicit, because members are otherwise destroyed in reverse declaration order, content
    // first.
    boxInfo_.reset();
    contentInfo_.reset();
}

void CopyDataInfo(const TOrgBaseDataInfo& source, TOrgBaseDataInfo& destination) {
    if (&source == &destination) {
        return;
    }
    destination.SetCode(source.GetCode());
    destination.SetSideBox(source.SideBox());
    destination.ContentInfo().CopyFrom(source.ContentInfo());
    destination.BoxInfo().CopyFrom(source.BoxInfo());
}

} // namespace velorin
