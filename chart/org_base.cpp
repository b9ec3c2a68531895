#include <velorin/chart/org_base.h>

#include <velorin/chart/box_paint_cache.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/rounding.h>
#include <velorin/chart/text_measure_cache.h>

#include <QPainter>
#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace velorin {

namespace {

constexpr TColor kRuleColor = 0x004A4A4A;

// The text format of a line's alignment code: 0 right, 2 centred, anything
// else left. A line's text comes from the data (a unit's or a person's
// name), so an ampersand in it is drawn as itself.
int FormatOfAlignment(int code) {
    switch (code) {
    case 0:
        return tfRight | tfNoPrefix;
    case 2:
        return tfCenter | tfNoPrefix;
    default:
        return tfLeft | tfNoPrefix;
    }
}

} // namespace

TOrgBase::TOrgBase(ElementLayer* owner)
    : Element(owner), dataInfo_(std::make_unique<TOrgBaseDataInfo>()) {
    SetBounds(Left(), Top(), 80, 40);
    OnDblClick = [](TOrgBase* sender) {
        TOrgChart* chart = sender->Chart();
        if (chart && chart->OnOrgDblClick) {
            const TOrgDblClick handler = chart->OnOrgDblClick;
            handler(sender, sender->DataInfo());
        }
    };
    SetShowHint(true);
    CanvasData().font.SetSize(8);
    CanvasData().font.SetName(QStringLiteral("Arial"));
    SaveBase();
    if (const TOrgChart* chart = Chart(); chart && (chart->OnOrgClick || chart->OnOrgDblClick)) {
        SetCursor(Qt::PointingHandCursor);
    }
}

TOrgBase::~TOrgBase() {
    BoxPaintCache::Instance().Forget(this);
    parentBox_ = nullptr;
    dataInfo_.reset();
}

TOrgChart* TOrgBase::Chart() const {
    return dynamic_cast<TOrgChart*>(Parent());
}

void TOrgBase::PlaceAt(int x, int y) {
    PlacedLeft = x;
    PlacedTop = y;
    SetTop(PlacedTop);
    SetLeft(PlacedLeft);
}

void TOrgBase::AddChild(TOrgBase* child) {
    child->SetParentBox(this);
    children_.Add(child);
}

void TOrgBase::SaveBase() {
    BaseLeft = Left();
    BaseTop = Top();
    BaseWidth = Width();
    BaseHeight = Height();
}

int TOrgBase::ScaleByZoom(int n) const {
    const TOrgChart* chart = Chart();
    return velorin::ScaleByZoom(chart ? chart->ZoomPercent : 100, n);
}

// The measuring canvas (the box's own, or the print canvas while pages are
// rendered) takes the line's font and gives its previous font back, so the
// measurement depends on the line's font alone.
FontValue TOrgBase::MeasureFont(const TItemStyle& line) const {
    return ScaledMeasureFont(line.Font, ScaleByZoom(line.Font.Size()));
}

void TOrgBase::AssignDataInfo(const TOrgBaseDataInfo& description) {
    CopyDataInfo(description, *dataInfo_);
    SizeFromDescription();
}

void TOrgBase::AdoptDataInfo(std::unique_ptr<TOrgBaseDataInfo> description) {
    if (!description) {
        throw std::invalid_argument("TOrgBase::AdoptDataInfo: the description must not be null");
    }
    dataInfo_ = std::move(description);
    SizeFromDescription();
}

void TOrgBase::SizeFromDescription() {
    const TOrgContentInfo& content = dataInfo_->ContentInfo();
    const TOrgItemList& items = content.Items;
    const int minChars = content.MinWidthChars;
    const int maxChars = content.MaxWidthChars;
    const int minLines = content.MinLines;
    const int maxLines = content.MaxLines;

    const QString capRun(std::max(maxChars, 0), QLatin1Char('W'));
    const QString floorRun(std::max(minChars, 0), QLatin1Char('W'));
    int natural = 0;
    int capW = 0;
    int floorW = 0;
    int sum = 0;
    // A box without lines has no smallest line height: its line limits then
    // multiply nothing up.
    int smallest = items.LineCount() > 0 ? 10000 : 0;
    for (int i = 0; i < items.LineCount(); ++i) {
        const TItemStyle& line = *items.Line(i);
        const FontValue font = MeasureFont(line);
        natural = std::max(natural, TextMeasureCache::Width(font, line.Text));
        capW = std::max(capW, TextMeasureCache::Width(font, capRun.isEmpty() ? line.Text : capRun));
        floorW = std::max(floorW,
                          TextMeasureCache::Width(font, floorRun.isEmpty() ? line.Text : floorRun));
        const int h = TextMeasureCache::Height(font);
        sum += h;
        smallest = std::min(smallest, h);
    }
    // 64-bit products: a large limit must not wrap round into a small height.
    const long long capH = static_cast<long long>(maxLines) * smallest;
    const long long floorH = static_cast<long long>(minLines) * smallest;

    int textWidth = natural;
    if (maxChars != 0 && capW < natural) {
        textWidth = capW;
    }
    if (minChars != 0 && natural < floorW) {
        textWidth = floorW;
    }
    int textHeight = sum;
    if (maxLines != 0 && capH < sum) {
        textHeight = static_cast<int>(capH);
    }
    if (minLines != 0 && sum < floorH) {
        textHeight = static_cast<int>(floorH);
    }

    SetWidth(ScaleByZoom(2) + textWidth);
    SetHeight(ScaleByZoom(dataInfo_->BoxInfo().HeaderHeight) + textHeight);
    SetVisible(dataInfo_->BoxInfo().Visible);
    PaintContent(nullptr);
}

void TOrgBase::Rescale(double factor) {
    const TOrgChart* chart = Chart();
    Rescale(factor, chart ? chart->ChartOriginX() : 0, chart ? chart->ChartOriginY() : 0);
}

void TOrgBase::Rescale(double factor, int ox, int oy) {
    const int top = RoundUpAbove04((BaseTop - oy) * factor) + oy;
    const int left = RoundUpAbove04((BaseLeft - ox) * factor) + ox;
    const int width = RoundUpAbove04(BaseWidth * factor);
    const int height = RoundUpAbove04((BaseHeight + 2) * factor);
    SetBounds(left, top, width, height);
}

void TOrgBase::Paint(Canvas& canvas) {
    // A failing OnOrgDrawing handler must not unwind through the window
    // system's paint: the box keeps its frame and the failure is reported.
    try {
        PaintOnScreen(canvas);
    } catch (const std::exception& e) {
        qWarning("Painting box %s failed: %s", qUtf8Printable(dataInfo_->GetCode()), e.what());
    } catch (...) {
        qWarning("Painting box %s failed", qUtf8Printable(dataInfo_->GetCode()));
    }
}

// What the screen paint draws, taken before OnOrgDrawing runs: the outline
// in the shape's pen as it stands, the band and body as the description has them.
BoxLook TOrgBase::LookBeforeDrawing() const {
    const TOrgBoxInfo& frame = dataInfo_->BoxInfo();
    BoxLook look;
    look.width = Width();
    look.height = Height();
    look.baseWidth = BaseWidth;
    look.baseHeight = BaseHeight;
    look.outline = shapePenColor_;
    look.header = frame.HeaderColor;
    look.body = frame.BodyColor;
    look.band = ScaleByZoom(frame.HeaderHeight);
    return look;
}

// The outline colour follows the description; a change shows at the next paint.
void TOrgBase::TakeFrameColor() {
    const TColor frameColor = dataInfo_->BoxInfo().FrameColor;
    if (shapePenColor_ != frameColor) {
        shapePenColor_ = frameColor;
        Invalidate();
    }
}

// The shape with its outline, the band, the body, the text (when `lines` is
// given) and the rule, in box coordinates.
void TOrgBase::DrawScreenBox(Canvas& canvas, const BoxLook& look, const TOrgItemList* lines) {
    const int w = look.width;
    const int h = look.height;
    canvas.SetPenColor(look.outline);
    canvas.SetPenWidth(1);
    canvas.SetBrushColor(clWhite);
    canvas.MoveTo(0, 0);
    canvas.LineTo(w - 1, 0);
    canvas.LineTo(w - 1, h - 1);
    canvas.LineTo(0, h - 1);
    canvas.LineTo(0, 0);
    canvas.FillRect(1, 1, w - 1, h - 1);
    const QRect body = FillBandAndBody(canvas, look);
    if (lines) {
        DrawTextPicture(canvas, body.left(), look, *lines);
    }
    DrawRule(canvas, w, h);
}

QRect TOrgBase::FillBandAndBody(Canvas& canvas, const BoxLook& look) {
    canvas.SetBrushColor(look.header);
    canvas.FillRect(0, 0, look.width, look.band);
    canvas.SetBrushColor(look.body);
    const QRect body(QPoint(1, look.band), QPoint(look.width - 2, look.height - 2));
    canvas.FillRect(body);
    return body;
}

void TOrgBase::DrawRule(Canvas& canvas, int w, int h) {
    canvas.SetPenColor(kRuleColor);
    canvas.MoveTo(1, h - 2);
    canvas.LineTo(w - 1, h - 2);
}

// The lines drawn at their own size into the unzoomed box, from `left` and
// the band's unscaled height down, the whole stretched over the box: the
// painter maps the unzoomed box onto the current one, so on-screen text
// follows the zoom continuously. Each line is clipped to its own text
// rectangle inside whatever clip the painter already has (a recorded picture
// replayed here would lose that clip from its second line on). The text's
// background is the canvas's brush.
void TOrgBase::DrawTextPicture(Canvas& canvas, int left, const BoxLook& look,
                               const TOrgItemList& lines) {
    QPainter* painter = canvas.Painter();
    if (!painter || look.baseWidth <= 0 || look.baseHeight <= 0) {
        return;
    }
    painter->save();
    painter->scale(static_cast<double>(look.width) / look.baseWidth,
                   static_cast<double>(look.height) / look.baseHeight);
    CanvasState state;
    state.brushColor = canvas.BrushColor();
    Canvas unzoomed(*painter, state);
    int top = look.textTop;
    for (int i = 0; i < lines.LineCount(); ++i) {
        const TItemStyle& line = *lines.Line(i);
        state.font.Assign(line.Font);
        unzoomed.DrawText(left, top, look.baseWidth, look.baseHeight, line.Text,
                          FormatOfAlignment(line.Alignment));
        top += TextMeasureCache::Height(state.font);
    }
    painter->restore();
}

// The screen paint of the whole box. OnOrgDrawing runs first, so the lines
// it leaves decide whether the box's remembered picture still holds; what
// it changes in the frame shows at the next paint, as it would had the band
// and body been drawn before it ran.
void TOrgBase::PaintOnScreen(Canvas& canvas) {
    BoxLook look = LookBeforeDrawing();
    TakeFrameColor();
    try {
        RaiseOrgDrawing();
    } catch (...) {
        DrawScreenBox(canvas, look, nullptr); // the box stays whole, only without text
        throw;
    }
    look.textTop = dataInfo_->BoxInfo().HeaderHeight;
    const TOrgItemList& lines = dataInfo_->ContentInfo().Items;
    QPainter* painter = canvas.Painter();
    // From 2 x 2 pixels on, the outline and the white inside cover every
    // pixel of the box, so its image holds nothing of what lies beneath.
    const QImage::Format format = painter && look.width >= 2 && look.height >= 2
                                      ? BoxPaintCache::PixelExactFormat(*painter)
                                      : QImage::Format_Invalid;
    if (format == QImage::Format_Invalid) {
        DrawScreenBox(canvas, look, &lines);
    } else {
        // Drawn on an image of its own and copied, the box looks the same
        // wherever it lies (glyph positions keep no trace of the scroll
        // position), and the image can be kept for the next paint.
        look.renderHints = static_cast<int>(painter->renderHints());
        BoxPaintCache& cache = BoxPaintCache::Instance();
        const QImage* kept = cache.Enabled() ? cache.Find(this, look, lines, format) : nullptr;
        QImage drawn;
        if (!kept) {
            drawn = QImage(look.width, look.height, format);
            {
                QPainter onImage(&drawn);
                onImage.setRenderHints(painter->renderHints());
                CanvasState state;
                Canvas imageCanvas(onImage, state);
                DrawScreenBox(imageCanvas, look, &lines);
            }
            if (cache.Enabled()) {
                cache.Store(this, look, lines, drawn);
            }
            kept = &drawn;
        }
        painter->drawImage(0, 0, *kept);
        // The canvas as drawing the box leaves it.
        canvas.SetPenWidth(1);
        canvas.SetBrushColor(look.body);
        canvas.SetPenColor(kRuleColor);
        canvas.MoveTo(look.width - 1, look.height - 2);
    }
    SetHintFromLines();
}

void TOrgBase::PaintContent(Canvas* screen) {
    if (!screen) {
        // Outside a paint: everything but the drawing, and a repaint request.
        Invalidate();
        shapePenColor_ = dataInfo_->BoxInfo().FrameColor;
        RaiseOrgDrawing();
        SetHintFromLines();
        return;
    }
    Canvas& canvas = *screen;
    TakeFrameColor();
    const BoxLook look = LookBeforeDrawing();
    const QRect body = FillBandAndBody(canvas, look);
    try {
        RaiseOrgDrawing();
    } catch (...) {
        DrawRule(canvas, look.width, look.height);
        throw;
    }
    DrawLinesRecorded(canvas, body);
    DrawRule(canvas, look.width, look.height);
}

void TOrgBase::PaintOnPage(const PageDrawing& drawing) {
    Canvas& page = drawing.canvas;
    const double rx = drawing.scaleX;
    const double ry = drawing.scaleY;
    const TOrgBoxInfo& frame = dataInfo_->BoxInfo();
    const int x0 = RoundUpAbove04((Left() - drawing.panelOffsetX) * rx);
    const int y0 = RoundUpAbove04((Top() - drawing.panelOffsetY) * rx);
    const int x1 = x0 + RoundUpAbove04(rx * Width());
    const int y1 = y0 + RoundUpAbove04(ry * Height());
    page.SetBrushColor(frame.FrameColor);
    page.FillRect(x0, y0, x1, y1);
    const int o = TruncExtended(ry, ScaleByZoom(frame.HeaderHeight));
    page.SetBrushColor(frame.HeaderColor);
    page.FillRect(x0, y0, x1, y0 + o);
    const int sideX = RoundUpAbove04(rx * 1);
    const QRect body(QPoint(x0 + sideX, y0 + o),
                     QPoint(x1 - sideX - 1, y1 - RoundUpAbove04(ry * 1) - 1));
    page.SetBrushColor(frame.BodyColor);
    page.FillRect(body);
    const auto drawRule = [&page, rx, sideX, x0, x1, y1] {
        page.SetBrushColor(kRuleColor);
        page.FillRect(x0 + sideX, y1 - RoundUpAbove04(rx * 2), x1 - sideX,
                      y1 - RoundUpAbove04(rx * 1));
    };
    try {
        RaiseOrgDrawing();
    } catch (...) {
        drawRule();
        throw;
    }
    DrawLinesAt(page, body, ry);
    drawRule();
}

void TOrgBase::DrawLinesRecorded(Canvas& canvas, const QRect& rect) {
    BoxLook look = LookBeforeDrawing();
    look.textTop = dataInfo_->BoxInfo().HeaderHeight;
    DrawTextPicture(canvas, rect.left(), look, dataInfo_->ContentInfo().Items);
    SetHintFromLines();
}

void TOrgBase::DrawLines(Canvas& canvas, const QRect& rect) {
    const TOrgChart* chart = Chart();
    DrawLinesAt(canvas, rect, chart ? chart->Metrics().printerScaleY : 1.0);
}

void TOrgBase::DrawLinesAt(Canvas& canvas, const QRect& rect, double ry) {
    const TOrgItemList& items = dataInfo_->ContentInfo().Items;
    int top = rect.top();
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    for (int i = 0; i < items.LineCount(); ++i) {
        const TItemStyle& line = *items.Line(i);
        canvas.Font().Assign(line.Font);
        const int h = line.Font.Height();
        canvas.Font().SetHeight(TruncExtended(ry, ScaleByZoom(h)));
        canvas.DrawText(rect.left(), top, right, bottom, line.Text,
                        FormatOfAlignment(line.Alignment));
        top += canvas.TextHeight(QStringLiteral("W"));
    }
    SetHintFromLines();
}

void TOrgBase::RaiseOrgDrawing() {
    TOrgChart* chart = Chart();
    if (!chart || !chart->OnOrgDrawing) {
        return;
    }
    dataInfo_->ContentInfo().Items.ClearLines();
    const TOrgDrawEvent handler = chart->OnOrgDrawing;
    handler(this, *dataInfo_);
}

void TOrgBase::SetHintFromLines() {
    // Every box of a chart has a hint, set at every paint, and few are ever
    // shown: keeping the line's own text costs no copy.
    const TOrgItemList& items = dataInfo_->ContentInfo().Items;
    if (items.LineCount() == 0) {
        SetHint(QString());
        return;
    }
    Element::SetHint(items.LineText(items.LineCount() - 1));
    hintFromLine_ = true;
}

QString TOrgBase::Hint() const {
    if (!hintFromLine_) {
        return Element::Hint();
    }
    return QLatin1Char(' ') + Element::Hint() + QLatin1Char(' ') + QChar(13);
}

void TOrgBase::SetHint(const QString& hint) {
    hintFromLine_ = false;
    Element::SetHint(hint);
}

void TOrgBase::MouseRelease(const ElementMouse&) {
    TOrgChart* chart = Chart();
    if (chart && chart->OnOrgClick) {
        const TOrgClick handler = chart->OnOrgClick;
        handler(this, *dataInfo_);
    }
}

void TOrgBase::MouseDoubleClick(const ElementMouse&) {
    if (OnDblClick) {
        const auto handler = OnDblClick;
        handler(this);
    }
}

} // namespace velorin
