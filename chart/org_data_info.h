#pragma once

#include <velorin/platform/color.h>
#include <velorin/platform/font_value.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace velorin {

// The description of one box: its code, whether it is a side box, the text
// lines with their fonts and alignment, the size limits and the frame.
//
// Alignment codes: 0 right, 1 left, 2 centred; any other value is drawn left.

// One text line of a box.
class TItemStyle {
public:
    TItemStyle() = default;
    FontValue Font; // the line's own font
    std::uint8_t Alignment = 0;
    QString Text;
};

class TOrgContentInfo;

// The text lines of a box, with the template (font and alignment) that a new
// line starts from. The template follows the owning content's font and
// alignment (SyncTemplate).
class TOrgItemList {
public:
    TOrgItemList() = default;
    TOrgItemList(const TOrgItemList&) = delete;
    TOrgItemList& operator=(const TOrgItemList&) = delete;

    FontValue Font;             // template font for new lines
    std::uint8_t Alignment = 1; // template alignment for new lines

    void SyncTemplate(const TOrgContentInfo& content);
    // Appends a line with the template's font and alignment; the list owns it.
    TItemStyle* AddLine(const QString& text);
    void ClearLines();
    int LineCount() const { return static_cast<int>(lines_.size()); }
    TItemStyle* Line(int index) const; // throws std::out_of_range outside 0..LineCount()-1
    QString LineText(int index) const;
    void AssignLines(const TOrgItemList& source);

private:
    std::vector<std::unique_ptr<TItemStyle>> lines_;
};

// The text of a box.
class TOrgContentInfo {
public:
    TOrgContentInfo();
    TOrgContentInfo(const TOrgContentInfo&) = delete;
    TOrgContentInfo& operator=(const TOrgContentInfo&) = delete;

    // Template for new lines; every change is pushed to Items at once.
    FontValue Font;
    std::uint8_t Alignment() const { return alignment_; }
    void SetAlignment(std::uint8_t code);
    int MinWidthChars = 0; // text area at least this many "W"s wide; 0 = no minimum
    int MaxWidthChars = 0; // at most this many "W"s; 0 = no maximum
    int MinLines = 0;      // at least this many times the smallest line height; 0 = none
    int MaxLines = 0;      // at most; 0 = none
    TOrgItemList Items;

    // Copies alignment, font, lines and limits, in that order.
    void CopyFrom(const TOrgContentInfo& source);

private:
    std::uint8_t alignment_ = 1;
};

// The frame of a box.
class TOrgBoxInfo {
public:
    bool Visible = true;
    int HeaderHeight = 6; // pixels at 100 % zoom; also added to the box height
    TColor HeaderColor = PackRgb(30, 82, 174);
    TColor BodyColor = PackRgb(236, 236, 236);
    TColor FrameColor = PackRgb(184, 184, 184);

    void CopyFrom(const TOrgBoxInfo& source);
};

// One box description. Owns its content and frame; copies share nothing.
class TOrgBaseDataInfo {
public:
    TOrgBaseDataInfo();
    ~TOrgBaseDataInfo();
    TOrgBaseDataInfo(const TOrgBaseDataInfo&) = delete;
    TOrgBaseDataInfo& operator=(const TOrgBaseDataInfo&) = delete;

    void SetCode(const QString& code) { code_ = code; }
    QString GetCode() const { return code_; }
    const QString& CodeRef() const { return code_; }
    bool SideBox() const { return sideBox_; }
    void SetSideBox(bool on) { sideBox_ = on; }
    TOrgContentInfo& ContentInfo() { return *contentInfo_; }
    const TOrgContentInfo& ContentInfo() const { return *contentInfo_; }
    TOrgBoxInfo& BoxInfo() { return *boxInfo_; }
    const TOrgBoxInfo& BoxInfo() const { return *boxInfo_; }

private:
    QString code_;
    bool sideBox_ = false;
    std::unique_ptr<TOrgBoxInfo> boxInfo_; // made first, freed first
    std::unique_ptr<TOrgContentInfo> contentInfo_;
};

// Makes `destination` equal to `source`: code, side flag, content, frame.
void CopyDataInfo(const TOrgBaseDataInfo& source, TOrgBaseDataInfo& destination);

} // namespace velorin
