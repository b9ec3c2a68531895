#pragma once

#include <velorin/chart/page_drawing.h>
#include <velorin/platform/element.h>

#include <QString>

#include <memory>
#include <vector>

namespace velorin {

class TOrgChart;

enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// A free text label on the chart: a caption in its font, sized to its text
// whenever the caption or the font changes, positioned in panel coordinates
// once placed on the chart. BaseHeight is both the unzoomed height and the
// unzoomed font height of the caption (screen pixels, the whole character cell).
class TOrgLabel : public Element {
public:
    explicit TOrgLabel(ElementLayer* owner = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption); // resizes to the text
    FontValue& Font() { return font_; }      // a change resizes to the text
    const FontValue& Font() const { return font_; }
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    bool TransparentText() const { return transparentText_; }
    void SetTransparentText(bool on);

    int BaseLeft = 0;
    int BaseTop = 0;
    int BaseWidth = 0;
    int BaseHeight = 0;

    void SaveBase();
    void Rescale(double factor);
    // The same about a grid origin (panel pixels) the caller already has.
    void Rescale(double factor, int originX, int originY);
    int ScaleByZoom(int n) const;

    void Paint(Canvas& canvas) override;
    // Sets the font's cell height to ScaleByZoom(BaseHeight) (which re-sizes
    // the label) and draws the caption on `screen` when given (label
    // coordinates).
    void DrawCaption(Canvas* screen);
    // The label as it goes to paper, in page-grid printer pixels.
    void DrawOnPage(const PageDrawing& drawing);

    // The chart the label lies on; null before it is placed.
    TOrgChart* Chart() const;

private:
    void AutoSize();

    QString caption_;
    FontValue font_;
    TColor color_ = PackRgb(236, 233, 216); // the platform's button face
    TAlignment alignment_ = taLeftJustify;
    bool transparentText_ = false;
};

// An owned, ordered list of free labels.
class TOrgTextsInfo {
public:
    TOrgTextsInfo() = default;
    TOrgTextsInfo(const TOrgTextsInfo&) = delete;
    TOrgTextsInfo& operator=(const TOrgTextsInfo&) = delete;

    // Position relative to the page area's top-left corner; the label has no parent yet.
    TOrgLabel* AddText(int left, int top, const QString& caption);
    int TextCount() const { return static_cast<int>(labels_.size()); }
    TOrgLabel* TextAt(int index) const { return labels_.at(static_cast<size_t>(index)).get(); }
    // Puts every label on the chart's layer and moves it by the chart's panel offsets.
    void PlaceOnPanel(TOrgChart& chart);
    // Appends copies of this list's labels (position, caption, font, transparency, colour).
    void CopyTexts(TOrgTextsInfo& destination) const;
    void Clear() { labels_.clear(); }

private:
    std::vector<std::unique_ptr<TOrgLabel>> labels_;
};

} // namespace velorin
