#pragma once

#include <velorin/chart/org_list.h>

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace velorin {

class TOrgBase;
class TOrgLine;
class ElementLayer;

// A parent with its children and the connector segments that join them,
// under role names ("U", "MID_LINE", "UDLINE", "DMID_LINE", "MDL",
// "SU_MIDLINE", "SU_MD" and the empty name for side branches).
// The group refers to its member boxes and never frees them. The segments in
// its Lines are freed only by ClearLines, never by the destructor: CopyTo
// makes a second group refer to the same segments, and the chart's
// TOrgLineGroupList, which clears every group it holds, is their one owner.
// A scratch group of the build holds no segments.
//
// Routing works in panel pixels at zoom 100 and creates every segment on the
// layer of the group's LeftmostBox (the chart).
class TOrgLineGroup {
public:
    using LineEntry = std::pair<QString, TOrgLine*>;

    TOrgLineGroup() = default;
    ~TOrgLineGroup() = default; // frees neither segments nor boxes
    TOrgLineGroup(const TOrgLineGroup&) = delete;
    TOrgLineGroup& operator=(const TOrgLineGroup&) = delete;

    TOrgBase* LeftmostBox = nullptr;
    TOrgBase* RightmostBox = nullptr;
    TOrgBase* TopBox = nullptr;
    TOrgBase* NearestChildBox = nullptr;

    void AddMember(TOrgBase* box) { members_.Add(box); }
    TOrgList& Members() { return members_; }
    const TOrgList& Members() const { return members_; }

    void FindKeyBoxes();
    void CopyTo(TOrgLineGroup& target) const;
    void ClearLines();
    void MakeMainConnector(bool visible);
    void LayMainConnector(bool visible);
    void LaySideConnectors();

    int LineCount() const { return static_cast<int>(lines_.size()); }
    TOrgLine* LineAt(int index) const { return lines_.at(static_cast<size_t>(index)).second; }
    QString LineName(int index) const { return lines_.at(static_cast<size_t>(index)).first; }
    const std::vector<LineEntry>& Lines() const { return lines_; }
    void AppendLine(const QString& role, TOrgLine* line) { lines_.emplace_back(role, line); }

private:
    // A new segment of `kind` on `layer`, already listed under `role`.
    TOrgLine* NewLine(ElementLayer* layer, const QString& role, const QString& kind);

    TOrgList members_;
    std::vector<LineEntry> lines_;
};

// The chart's connector groups; owns the groups and, through ClearLines, their
// segments. Freeing the list clears it first.
class TOrgLineGroupList {
public:
    TOrgLineGroupList() = default;
    ~TOrgLineGroupList();
    TOrgLineGroupList(const TOrgLineGroupList&) = delete;
    TOrgLineGroupList& operator=(const TOrgLineGroupList&) = delete;

    // Stores a new group holding the main members, lines and key boxes of `group`.
    TOrgLineGroup* AddCopy(const TOrgLineGroup& group);
    // Frees every group's segments and every group.
    void Clear();
    int GroupCount() const { return static_cast<int>(groups_.size()); }
    TOrgLineGroup* GroupAt(int index) const { return groups_.at(static_cast<size_t>(index)).get(); }

    // After boxes and segments moved down: in every group with a "U" segment,
    // each segment that ends on a line or a box is stretched to reach it again.
    void StretchToEnds();

private:
    std::vector<std::unique_ptr<TOrgLineGroup>> groups_;
};

} // namespace velorin
