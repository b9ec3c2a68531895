// Placeholder: free text labels.
#include "chart/org_label.h"

#include "chart/org_chart.h"

TOrgLabel::TOrgLabel(ElementLayer* owner) : Element(owner) {}
void TOrgLabel::SetCaption(const QString& caption) { caption_ = caption; }
void TOrgLabel::SetColor(TColor c) { color_ = c; }
void TOrgLabel::SetAlignment(TAlignment a) { alignment_ = a; }
void TOrgLabel::SetTransparentText(bool on) { transparentText_ = on; }
void TOrgLabel::SaveBase() {}
void TOrgLabel::Rescale(double) {}
int TOrgLabel::ScaleByZoom(int n) const { return n; }
void TOrgLabel::Paint(Canvas&) {}
void TOrgLabel::DrawCaption(Canvas*) {}
TOrgChart* TOrgLabel::Chart() const { return static_cast<TOrgChart*>(Parent()); }
void TOrgLabel::AutoSize() {}

TOrgLabel* TOrgTextsInfo::AddText(int left, int top, const QString& caption) {
    auto label = std::make_unique<TOrgLabel>();
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
    labels_.push_back(std::move(label));
    return labels_.back().get();
}
void TOrgTextsInfo::PlaceOnPanel(TOrgChart&) {}
void TOrgTextsInfo::CopyTexts(TOrgTextsInfo&) const {}
