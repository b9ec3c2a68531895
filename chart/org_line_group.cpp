#include <velorin/chart/org_line_group.h>

#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>
#include <velorin/chart/rounding.h>

#include <cstdlib>
#include <optional>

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
    across->SetBounds(midX, quarterY, Centre(p) - midX, 1);
    across->SetVisible(visible);
    stub->EndLine = across;

    TOrgLine* upper = NewLine(layer, QStringLiteral("UDLINE"), kind);
    upper->SetDirection(drUpDown);
    upper->SetBounds(midX + k4, quarterY, 1, midY - quarterY);
    upper->SetVisible(visible);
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

} // namespace velorin
