#include <velorin/chart/org_label.h>

#include <velorin/chart/org_chart.h>
#include <velorin/chart/rounding.h>

#include <QStringList>

#include <algorithm>

namespace velorin {

namespace {

// A caption is the embedder's text (a title, a name from its data), so an
// ampersand in it is drawn as itself.
int FormatOfCaptionAlignment(TAlignment alignment) {
    switch (alignment) {
    case taRightJustify:
        return tfRight | tfNoPrefix;
    case taCenter:
        return tfCenter | tfNoPrefix;
    default:
        return tfLeft | tfNoPrefix;
    }
}

} // namespace

TOrgLabel::TOrgLabel(ElementLayer* owner) : Element(owner) {
    transparentText_ = false;
    font_.SetOnChange([this] { AutoSize(); });
    AutoSize();
}

TOrgChart* TOrgLabel::Chart() const {
    return dynamic_cast<TOrgChart*>(Parent());
}

void TOrgLabel::SetCaption(const QString& caption) {
    if (caption == caption_) {
        return;
    }
    caption_ = caption;
    AutoSize();
    Invalidate();
}

void TOrgLabel::SetColor(TColor c) {
    color_ = c;
    Invalidate();
}

void TOrgLabel::SetAlignment(TAlignment a) {
    alignment_ = a;
    Invalidate();
}

void TOrgLabel::SetTransparentText(bool on) {
    transparentText_ = on;
    Invalidate();
}

// The label is as large as its caption in its font: the widest line by the
// text height of its lines.
void TOrgLabel::AutoSize() {
    const QStringList lines = caption_.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines) {
        width = std::max(width, FontTextWidth(font_, line));
    }
    const int height = FontTextHeight(font_, QString()) * static_cast<int>(lines.size());
    SetBounds(Left(), Top(), width, height);
}

void TOrgLabel::SaveBase() {
    BaseLeft = Left();
    BaseTop = Top();
    BaseWidth = Width();
    BaseHeight = Height();
}

void TOrgLabel::Rescale(double factor) {
    const TOrgChart* chart = Chart();
    Rescale(factor, chart ? chart->ChartOriginX() : 0, chart ? chart->ChartOriginY() : 0);
}

void TOrgLabel::Rescale(double factor, int ox, int oy) {
    const int top = RoundUpAbove04((BaseTop - oy) * factor) + oy;
    const int left = RoundUpAbove04((BaseLeft - ox) * factor) + ox;
    const int width = RoundUpAbove04(BaseWidth * factor);
    const int height = RoundUpAbove04((BaseHeight + 2) * factor);
    SetBounds(left, top, width, height);
}

int TOrgLabel::ScaleByZoom(int n) const {
    const TOrgChart* chart = Chart();
    return velorin::ScaleByZoom(chart ? chart->ZoomPercent : 100, n);
}

void TOrgLabel::Paint(Canvas& canvas) {
    if (!transparentText_) {
        canvas.SetBrushColor(color_);
        canvas.FillRect(0, 0, Width(), Height());
    }
    DrawCaption(&canvas);
}

void TOrgLabel::DrawCaption(Canvas* screen) {
    // A positive height: the whole character cell. Changing it re-sizes the label.
    const int cell = ScaleByZoom(BaseHeight);
    if (font_.Height() != cell) {
        font_.SetHeight(cell);
    }
    if (!screen) {
        return;
    }
    // The label's own painting of its caption: over whatever lies beneath.
    screen->Font().Assign(font_);
    screen->SetTransparentText(true);
    screen->DrawText(0, 0, Width(), Height(), caption_, FormatOfCaptionAlignment(alignment_));
}

void TOrgLabel::DrawOnPage(const PageDrawing& drawing) {
    Canvas& page = drawing.canvas;
    const double rx = drawing.scaleX;
    const FontValue previousFont(page.Font());
    const bool previousTransparent = page.TransparentText();
    const int x0 = RoundUpAbove04((Left() - drawing.panelOffsetX) * rx);
    const int y0 = RoundUpAbove04((Top() - drawing.panelOffsetY) * rx);
    const int x1 = x0 + RoundUpAbove04(rx * Width());
    const int y1 = y0 + RoundUpAbove04(rx * Height());
    // Without transparency the caption's background is the canvas's current
    // brush colour.
    if (transparentText_) {
        page.SetTransparentText(true);
    }
    page.Font().Assign(font_);
    page.Font().SetHeight(TruncExtended(rx, ScaleByZoom(BaseHeight)));
    page.DrawText(x0, y0, x1, y1, caption_, FormatOfCaptionAlignment(alignment_));
    page.Font().Assign(previousFont);
    // A transparent caption leaves the canvas as it found it, so a following
    // opaque label prints opaque.
    page.SetTransparentText(previousTransparent);
}

TOrgLabel* TOrgTextsInfo::AddText(int left, int top, const QString& caption) {
    auto label = std::make_unique<TOrgLabel>();
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
    labels_.push_back(std::move(label));
    return labels_.back().get();
}

void TOrgTextsInfo::PlaceOnPanel(TOrgChart& chart) {
    for (const auto& label : labels_) {
        label->SetParent(&chart);
        label->SetLeft(chart.PanelOffsetX() + label->Left());
        label->SetTop(chart.PanelOffsetY() + label->Top());
    }
}

void TOrgTextsInfo::CopyTexts(TOrgTextsInfo& destination) const {
    // Index-based: copying a list into itself appends to the list being read.
    const int count = TextCount();
    for (int i = 0; i < count; ++i) {
        const TOrgLabel& source = *TextAt(i);
        TOrgLabel* copy = destination.AddText(source.Left(), source.Top(), source.Caption());
        copy->Font().Assign(source.Font());
        copy->SetTransparentText(source.TransparentText());
        copy->SetColor(source.Color());
    }
}

} // namespace velorin
