// Placeholder: the org box's sizing and painting.
#include "chart/org_base.h"

#include "chart/org_chart.h"

TOrgBase::TOrgBase(ElementLayer* owner)
    : Element(owner), children_(std::make_unique<TOrgList>()),
      dataInfo_(std::make_unique<TOrgBaseDataInfo>()) {
    SetBounds(0, 0, 80, 40);
    SaveBase();
}

TOrgBase::~TOrgBase() { parentBox_ = nullptr; }

void TOrgBase::PlaceAt(int x, int y) {
    PlacedLeft = x;
    PlacedTop = y;
    SetTop(PlacedTop);
    SetLeft(PlacedLeft);
}

void TOrgBase::AssignDataInfo(const TOrgBaseDataInfo& description) {
    CopyDataInfo(description, *dataInfo_);
    SetVisible(dataInfo_->BoxInfo().Visible);
}

void TOrgBase::AddChild(TOrgBase* child) {
    child->SetParentBox(this);
    children_->Add(child);
}

void TOrgBase::SaveBase() {
    BaseLeft = Left();
    BaseTop = Top();
    BaseWidth = Width();
    BaseHeight = Height();
}

void TOrgBase::Rescale(double) {}
int TOrgBase::ScaleByZoom(int n) const { return n; }
int TOrgBase::MeasureLineWidth(const TItemStyle&, const QString&) const { return 0; }
int TOrgBase::MeasureLineHeight(const TItemStyle&) const { return 0; }
void TOrgBase::Paint(Canvas&) {}
void TOrgBase::PaintContent(Canvas*) {}
void TOrgBase::DrawLinesRecorded(Canvas&, const QRect&) {}
void TOrgBase::DrawLines(Canvas&, const QRect&) {}
void TOrgBase::MouseRelease(const ElementMouse&) {}
void TOrgBase::MouseDoubleClick(const ElementMouse&) {}
TOrgChart* TOrgBase::Chart() const { return static_cast<TOrgChart*>(Parent()); }
void TOrgBase::RaiseOrgDrawing() {}
void TOrgBase::SetHintFromLines() {}
