#include <velorin/chart/org_line_group.h>

#include <velorin/chart/bar_reach.h>
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>
#include <velorin/chart/rounding.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace velorin {

namespace {

int Centre(const TOrgBase* box) {
    return box->Left() + box->Width() / 2;
}

int Right(const TOrgBase* box) {
    return box->Left() + box->Width();
}

bool SameCode(const TOrgBase* a, const TOrgBase* b) {
    return a->DataInfo().CodeRef() == b->DataInfo().CodeRef();
}

// Joins the horizontal of a parent's side connector, `across`, to the trunk
// of the parent's main connector. With ordinary children the trunk runs past
// the side column down to the children's bar; where a dog-leg took it aside
// of the parent's centre, the horizontal reaches back to it. Without them
// the tail (the stub and the dog-leg's upper vertical) is all there is: it
// ends on the horizontal, neither short of it nor hanging on below it.
void EndTailOn(const std::vector<TOrgLineGroup::LineEntry>& lines, TOrgLine* across) {
    const bool hasDrops = std::any_of(lines.begin(), lines.end(),
                                      [](const auto& e) { return e.second->Tag() == kDropTag; });
    if (hasDrops) {
        // The trunk passes the side column; where a dog-leg took it aside of
        // the parent's centre, the horizontal reaches back to it.
        for (const auto& e : lines) {
            const TOrgLine* line = e.second;
            if (line->LineKind == QLatin1String("M") && line->Direction() == drUpDown &&
                line->Tag() != kDropTag && line->Top() <= across->Top() &&
                across->Top() < line->Top() + line->Height() && line->Left() < across->Left()) {
                const int right = across->Left() + across->Width();
                across->SetBounds(line->Left(), across->Top(), right - line->Left(),
                                  across->Height());
            }
        }
        return;
    }
    // A lower vertical reaching back up to a bar that no child hangs from
    // has nothing to join: it goes.
    std::vector<TOrgLine*> tail;
    for (const auto& e : lines) {
        TOrgLine* line = e.second;
        if (line->LineKind != QLatin1String("M") || line->Direction() != drUpDown) {
            continue;
        }
        if (line->Height() < 0) {
            line->SetHeight(0);
            line->EndLine = nullptr;
        } else {
            tail.push_back(line);
        }
    }
    // From the lowest piece up: pieces that begin at or below the horizontal
    // shrink to nothing, the first that begins above it ends on it.
    std::sort(tail.begin(), tail.end(),
              [](const TOrgLine* a, const TOrgLine* b) { return a->Top() > b->Top(); });
    for (TOrgLine* piece : tail) {
        if (piece->Top() < across->Top()) {
            piece->SetHeight(across->Top() - piece->Top());
            piece->EndLine = across;
            return;
        }
        piece->SetHeight(0);
        piece->EndLine = nullptr;
    }
}

} // namespace

TOrgLine* TOrgLineGroup::NewLine(ElementLayer* layer, const QString& role, const QString& kind) {
    // Listed before it is shaped, so the group frees it whatever happens next.
    auto* line = new TOrgLine(layer);
    lines_.emplace_back(role, line);
    line->LineKind = kind;
    return line;
}

void TOrgLineGroup::FindKeyBoxes() {
    const auto& members = members_.MainList();
    if (members.empty()) {
        return;
    }
    TOrgBase* first = members.front().second;
    LeftmostBox = RightmostBox = TopBox = NearestChildBox = first;
    for (const auto& entry : members) {
        TOrgBase* m = entry.second;
        if (m->Left() < LeftmostBox->Left()) {
            LeftmostBox = m;
        }
        if (Right(m) > Right(RightmostBox)) {
            RightmostBox = m;
        }
        if (m->Top() < TopBox->Top()) {
            TopBox = m;
        }
    }
    // The topmost member other than the parent: the first of the nearest
    // children row. The first candidate is taken whatever its Top, so a chart
    // of any extent finds it.
    bool found = false;
    for (const auto& entry : members) {
        TOrgBase* m = entry.second;
        if (SameCode(m, TopBox)) {
            continue;
        }
        if (!found || m->Top() < NearestChildBox->Top()) {
            NearestChildBox = m;
            found = true;
        }
    }
}

void TOrgLineGroup::CopyTo(TOrgLineGroup& target) const {
    for (const auto& e : members_.MainList()) {
        target.members_.Add(e.second);
    }
    for (const auto& l : lines_) {
        target.lines_.push_back(l);
    }
    target.LeftmostBox = LeftmostBox;
    target.RightmostBox = RightmostBox;
    target.TopBox = TopBox;
    target.NearestChildBox = NearestChildBox;
}

void TOrgLineGroup::ClearLines() {
    for (auto& l : lines_) {
        delete l.second;
    }
    lines_.clear();
}

void TOrgLineGroup::MakeMainConnector(bool visible) {
    FindKeyBoxes();
    LayMainConnector(visible);
}

void TOrgLineGroup::LayMainConnector(bool visible) {
    TOrgBase* p = TopBox;
    TOrgBase* c = NearestChildBox;
    TOrgBase* l = LeftmostBox;
    TOrgBase* r = RightmostBox;
    if (!p || !c || !l || !r) {
        return;
    }
    ElementLayer* layer = l->Parent();
    const QString kind = QStringLiteral("M");

    const int pb = p->Top() + p->Height();
    const int midY = pb + std::abs((c->Top() - pb) / 2);
    const int barY = midY + RoundUpAbove04((c->Top() - midY) / 3.0);
    const int quarterY = pb + (midY - pb) / 2;
    const int midX = Centre(l) + (r->Left() - l->Left()) / 2;
    const int k4 = l->ScaleByZoom(4);

    // The bar spans the drops; its ends start unset so that drops at any
    // panel coordinate define them.
    std::optional<int> barLeft;
    std::optional<int> barRight;
    for (const auto& entry : members_.MainList()) {
        TOrgBase* child = entry.second;
        if (SameCode(child, p)) {
            continue;
        }
        TOrgLine* drop = NewLine(layer, QStringLiteral("U"), kind);
        drop->SetDirection(drUpDown);
        drop->SetBounds(Centre(child), barY, l->ScaleByZoom(10), child->Top() - barY);
        drop->SetTag(kDropTag);
        drop->SetVisible(visible);
        drop->EndBox = child;
        const int h = l->ScaleByZoom(drop->Width() / 2);
        if (!barLeft || drop->Left() < *barLeft) {
            barLeft = drop->Left() + h;
        }
        if (!barRight || *barRight < drop->Left()) {
            barRight = drop->Left() + h;
        }
    }
    const int left = barLeft.value_or(0);
    const int right = barRight.value_or(0);

    TOrgLine* bar = NewLine(layer, QStringLiteral("MID_LINE"), kind);
    bar->SetBounds(left, barY, right - left, 1);
    bar->SetVisible(visible);

    TOrgLine* stub = NewLine(layer, QStringLiteral("U"), kind);
    stub->SetDirection(drUpDown);
    stub->SetBounds(Centre(p) + k4, pb, 1, (midY - pb) / 2);
    stub->SetVisible(visible);

    const bool insideBar =
        bar->Left() < stub->Left() && stub->Left() + stub->Width() < bar->Left() + bar->Width();
    if (insideBar) {
        stub->SetBounds(stub->Left() - k4, stub->Top(), stub->Width(), bar->Top() - stub->Top());
        stub->EndLine = bar;
        return;
    }

    // Dog-leg: from the stub's end across to the children's middle and down to the bar.
    TOrgLine* lower = NewLine(layer, QStringLiteral("MDL"), kind);
    lower->SetDirection(drUpDown);
    lower->SetBounds(midX + k4, midY, 1, RoundUpAbove04((c->Top() - midY) / 3.0));
    lower->SetVisible(visible);

    TOrgLine* across = NewLine(layer, QStringLiteral("DMID_LINE"), kind);
    if (Centre(p) == midX) {
        across->SetBounds(midX, quarterY, 0, 1);
    } else {
        // The horizontal runs from the stub's line to the verticals' line,
        // both ends included, whichever side the children's middle lies on.
        across->SetBounds(std::min(Centre(p), midX) + k4, quarterY, std::abs(Centre(p) - midX) + 1,
                          1);
    }
    across->SetVisible(visible);
    stub->EndLine = across;

    TOrgLine* upper = NewLine(layer, QStringLiteral("UDLINE"), kind);
    upper->SetDirection(drUpDown);
    upper->SetBounds(midX + k4, quarterY, 1, midY - quarterY);
    upper->SetVisible(visible);

    // Each vertical of the dog-leg ends on the next piece, so that when the
    // rows below are moved down (to make room for a side column) the pieces
    // above the move are stretched to the pieces that moved. Without ordinary
    // children there is no bar to reach.
    upper->EndLine = lower;
    if (barLeft) {
        lower->EndLine = bar;
    }
    // A child pushed aside after its row was placed leaves its drop off the
    // children's middle, where the lower vertical comes down.
    WidenBarToItsVerticals(*this);
}

void TOrgLineGroup::LaySideConnectors() {
    const QString kind = QStringLiteral("S");
    for (const auto& entry : members_.MainList()) {
        TOrgBase* m = entry.second;
        const TOrgList& side = m->Children();
        if (side.SideCount() == 0) {
            continue;
        }
        ElementLayer* layer = LeftmostBox ? LeftmostBox->Parent() : m->Parent();
        const int cx = Centre(m);

        // Leftmost, topmost and bottommost side box; the earliest wins among equals.
        TOrgBase* sl = side.SideItem(0);
        TOrgBase* st = sl;
        TOrgBase* sb = sl;
        for (int i = 0; i < side.SideCount(); ++i) {
            TOrgBase* s = side.SideItem(i);
            if (sl->Left() > s->Left()) {
                sl = s;
            }
            if (st->Top() > s->Top()) {
                st = s;
            }
            if (sb->Top() < s->Top()) {
                sb = s;
            }
        }
        const int half = (sl->Left() - cx) / 2;
        const int y1 = st->Top() + st->Height() / 2;
        const int y2 = sb->Top() + sb->Height() / 2;

        TOrgLine* across = NewLine(layer, QStringLiteral("SU_MIDLINE"), kind);
        across->SetBounds(cx, y1 + (y2 - y1) / 2, half + half / 2, 1);
        const int spineX = across->Left() + across->Width();

        TOrgLine* spine = NewLine(layer, QStringLiteral("SU_MD"), kind);
        spine->SetDirection(drUpDown);
        spine->SetBounds(spineX, y1, 1, y2 - y1);

        for (int i = 0; i < side.SideCount(); ++i) {
            TOrgBase* s = side.SideItem(i);
            TOrgLine* branch = NewLine(layer, QString(), kind);
            branch->SetBounds(spineX, s->Top() + s->Height() / 2, s->Left() - spineX, 1);
        }
        if (m == TopBox) {
            EndTailOn(lines_, across);
        }
    }
}

TOrgLineGroupList::~TOrgLineGroupList() {
    Clear();
}

TOrgLineGroup* TOrgLineGroupList::AddCopy(const TOrgLineGroup& group) {
    auto copy = std::make_unique<TOrgLineGroup>();
    group.CopyTo(*copy);
    groups_.push_back(std::move(copy));
    return groups_.back().get();
}

void TOrgLineGroupList::Clear() {
    for (auto& g : groups_) {
        g->ClearLines();
    }
    groups_.clear();
}

void TOrgChart::RouteConnectors(bool visible) {
    for (int i = 0; i < LineGroups().GroupCount(); ++i) {
        LineGroups().GroupAt(i)->MakeMainConnector(visible);
    }
}

void TOrgChart::RouteSideConnectors() {
    for (int i = 0; i < LineGroups().GroupCount(); ++i) {
        LineGroups().GroupAt(i)->LaySideConnectors();
    }
}

void TOrgLineGroupList::StretchToEnds() {
    for (const auto& group : groups_) {
        bool hasU = false;
        for (int i = 0; i < group->LineCount(); ++i) {
            hasU = hasU || group->LineName(i) == QLatin1String("U");
        }
        if (!hasU) {
            continue;
        }
        // The stub starts at the parent's bottom edge. A column whose top
        // falls inside the parent's height moves the stub down but not the
        // parent: the stub goes back up to the parent and reaches down again.
        if (const TOrgBase* parent = group->TopBox) {
            for (int i = 0; i < group->LineCount(); ++i) {
                TOrgLine* line = group->LineAt(i);
                if (group->LineName(i) == QLatin1String("U") && line->Tag() != kDropTag &&
                    line->Direction() == drUpDown && line->EndLine) {
                    line->SetBounds(line->Left(), parent->Top() + parent->Height(), line->Width(),
                                    line->Height());
                }
            }
        }
        for (int i = 0; i < group->LineCount(); ++i) {
            TOrgLine* line = group->LineAt(i);
            if (line->EndLine) {
                line->SetHeight(line->EndLine->Top() - line->Top());
            } else if (line->EndBox) {
                line->SetHeight(line->EndBox->Top() - line->Top());
            }
        }
    }
}

namespace {

// Widens `across` to the columns [need left, need right) where it falls short.
void Widen(TOrgLine* across, int needLeft, int needRight) {
    const int left = std::min(across->Left(), needLeft);
    const int right = std::max(across->Left() + across->Width(), needRight);
    across->SetBounds(left, across->Top(), right - left, across->Height());
}

} // namespace

void WidenBarToItsVerticals(TOrgLineGroup& group) {
    TOrgLine* bar = nullptr;
    TOrgLine* dogLeg = nullptr;
    TOrgLine* upper = nullptr;
    for (int i = 0; i < group.LineCount(); ++i) {
        const QString role = group.LineName(i);
        if (role == QLatin1String("MID_LINE")) {
            bar = group.LineAt(i);
        } else if (role == QLatin1String("DMID_LINE")) {
            dogLeg = group.LineAt(i);
        } else if (role == QLatin1String("UDLINE")) {
            upper = group.LineAt(i);
        }
    }
    if (!bar) {
        return;
    }
    // The line of a vertical: the middle of its width.
    const auto column = [](const TOrgLine* line) { return line->Left() + (line->Width() - 1) / 2; };
    std::vector<int> drops;
    for (int i = 0; i < group.LineCount(); ++i) {
        const TOrgLine* line = group.LineAt(i);
        if (line->Direction() == drUpDown && line->Tag() == kDropTag) {
            drops.push_back(column(line));
        }
    }
    // Without a child the bar is a placeholder that shows nothing.
    if (drops.empty()) {
        return;
    }
    // A drop starts on the bar's row: the bar meets it from beside (at 100 %
    // it starts just right of the first drop's line). A vertical ending on
    // the bar comes from above: the bar must lie under it, unless a drop
    // continues it in the same column.
    int left = bar->Left();
    int right = bar->Left() + bar->Width();
    for (const int x : drops) {
        left = std::min(left, x + 1);
        right = std::max(right, x);
    }
    for (int i = 0; i < group.LineCount(); ++i) {
        const TOrgLine* line = group.LineAt(i);
        if (line->Direction() != drUpDown || line->EndLine != bar) {
            continue;
        }
        const int x = column(line);
        if (std::find(drops.begin(), drops.end(), x) == drops.end()) {
            left = std::min(left, x);
            right = std::max(right, x + 1);
        }
    }
    Widen(bar, left, right);

    // A dog-leg's horizontal lies under the stub ending on it and over the
    // vertical starting from it, when their lines stand apart.
    if (dogLeg && upper && dogLeg->Width() > 0) {
        for (int i = 0; i < group.LineCount(); ++i) {
            const TOrgLine* line = group.LineAt(i);
            if (line == upper || (line->Direction() == drUpDown && line->EndLine == dogLeg)) {
                Widen(dogLeg, column(line), column(line) + 1);
            }
        }
    }
}

} // namespace velorin
