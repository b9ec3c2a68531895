#include <velorin/chart/registry_geometry.h>

#include <velorin/chart/org_base.h>
#include <velorin/chart/org_list.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace velorin {

namespace {

constexpr int kRowGap = 16;

} // namespace

RegistryGeometry::RegistryGeometry(const TOrgList& registry)
    : RegistryGeometry(registry, std::vector<QString>()) {}

RegistryGeometry::RegistryGeometry(const TOrgList& registry, std::vector<QString> codes)
    : lowestBottom_(INT_MIN), known_(std::move(codes)) {
    for (const auto& entry : registry.MainList()) {
        known_.push_back(entry.second->DataInfo().GetCode());
    }
    ranks_.Assign(known_);
    const size_t n = static_cast<size_t>(registry.MainCount());
    for (auto* v : {&width_, &top_, &bottom_, &class_}) {
        v->reserve(n);
    }
    for (const auto& entry : registry.MainList()) {
        Append(entry.second);
    }
}

void RegistryGeometry::Append(TOrgBase* box) {
    const QString code = box->DataInfo().GetCode();
    const int cls = ClassOf(code);
    const int slot = static_cast<int>(boxes_.size());
    slots_[box] = slot;
    width_.push_back(box->Width());
    top_.push_back(box->Top());
    bottom_.push_back(box->Top() + box->Height());
    if (box->Visible()) {
        lefts_.Insert(slot, box->Left());
        widest_ = std::max(widest_, box->Width());
        narrowest_ = std::min(narrowest_, box->Width());
    } else {
        lefts_.Keep(slot, box->Left());
    }
    class_.push_back(cls);
    const int exact = ExactIdOf(code);
    slotsByClass_.resize(static_cast<size_t>(ranks_.RankCount()));
    slotsByClass_[static_cast<size_t>(cls)].push_back(slot);
    slotsByExact_.resize(static_cast<size_t>(exactIds_.size()));
    slotsByExact_[static_cast<size_t>(exact)].push_back(slot);
    boxes_.push_back(box);
    codes_.push_back(code);
    lowestBottom_ = std::max(lowestBottom_, bottom_.back());
}

bool RegistryGeometry::Mirrors(const TOrgList& registry) const {
    const int n = registry.MainCount();
    return n == static_cast<int>(boxes_.size()) &&
           (n == 0 || registry.MainItem(n - 1) == boxes_.back());
}

int RegistryGeometry::ClassOf(const QString& code) {
    int cls = ranks_.Rank(code);
    if (cls < 0) {
        // A code nobody announced: classify everything again with it.
        known_.push_back(code);
        Reclassify();
        cls = ranks_.Rank(code);
    }
    return cls;
}

void RegistryGeometry::Reclassify() {
    ranks_.Assign(known_);
    slotsByClass_.assign(static_cast<size_t>(ranks_.RankCount()), {});
    for (size_t i = 0; i < codes_.size(); ++i) {
        class_[i] = ranks_.Rank(codes_[i]);
        slotsByClass_[static_cast<size_t>(class_[i])].push_back(static_cast<int>(i));
    }
}

int RegistryGeometry::ExactIdOf(const QString& code) {
    const auto it = exactIds_.constFind(code);
    if (it != exactIds_.constEnd()) {
        return it.value();
    }
    const int id = static_cast<int>(exactIds_.size());
    exactIds_.insert(code, id);
    return id;
}

void RegistryGeometry::Push(const RowArea& area, const TOrgList& excluded,
                            const QString& parentCode) {
    // Hold the boxes that must stay: those whose code an excluded entry has
    // (by collation) and those with the parent's code (exactly). Classes
    // first: a new code may classify every box again.
    for (const auto* list : {&excluded.MainList(), &excluded.SideList()}) {
        for (const auto& entry : *list) {
            ClassOf(entry.first);
        }
    }
    std::vector<int> held;
    for (const auto* list : {&excluded.MainList(), &excluded.SideList()}) {
        for (const auto& entry : *list) {
            const auto& slots = slotsByClass_[static_cast<size_t>(ranks_.Rank(entry.first))];
            held.insert(held.end(), slots.begin(), slots.end());
        }
    }
    const auto exact = exactIds_.constFind(parentCode);
    if (exact != exactIds_.constEnd()) {
        const auto& slots = slotsByExact_[static_cast<size_t>(exact.value())];
        held.insert(held.end(), slots.begin(), slots.end());
    }
    std::vector<int> out;
    for (int slot : held) {
        if (lefts_.InOrder(slot)) {
            lefts_.Remove(slot);
            out.push_back(slot);
        }
    }

    // Survey. Only boxes whose left edge lies within a box width of the
    // row can have a corner inside it. The extremes start beyond any
    // coordinate a box can have.
    bool pushRight = false;
    bool pushLeft = false;
    int leftmost = INT_MAX;
    int rightmost = INT_MIN;
    const auto between = [](int v, int low, int high) { return v >= low && v <= high; };
    lefts_.ForEachBetween(area.left - widest_, area.right - narrowest_, [&](int slot, int l) {
        const size_t s = static_cast<size_t>(slot);
        const int r = l + width_[s];
        if (!(between(l, area.left, area.right) || between(r, area.left, area.right)) ||
            !(between(top_[s], area.top, area.bottom) ||
              between(bottom_[s], area.top, area.bottom))) {
            return;
        }
        if (l >= area.middle) {
            pushRight = true;
            leftmost = std::min(leftmost, l);
        } else {
            pushLeft = true;
            rightmost = std::max(rightmost, r);
        }
    });
    if (pushRight || pushLeft) {
        int nearest = 0;
        if (pushRight && lefts_.FirstFrom(area.middle, nearest)) {
            // The nearest box right of the middle anywhere in the chart.
            leftmost = std::min(leftmost, nearest);
        }
        const int d = pushRight ? std::abs(area.right + kRowGap - leftmost) : 0;
        const int e = pushLeft ? std::abs(area.left - kRowGap - rightmost) : 0;
        lefts_.MoveApart(area.middle, d, -e);
    }
    for (int slot : out) {
        lefts_.Insert(slot, lefts_.Left(slot));
    }
}

void RegistryGeometry::Flush() {
    for (size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i]->SetLeft(lefts_.Left(static_cast<int>(i))); // no change, no repaint request
    }
}

void RegistryGeometry::FlushBox(const TOrgBase* box) {
    const auto it = slots_.find(box);
    if (it != slots_.end()) {
        boxes_[static_cast<size_t>(it->second)]->SetLeft(lefts_.Left(it->second));
    }
}

} // namespace velorin
