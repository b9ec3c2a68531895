#include <velorin/chart/registry_geometry.h>

#include <velorin/chart/org_base.h>
#include <velorin/chart/org_list.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_set>

namespace velorin {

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
        byReach_.emplace(std::max(top_.back(), bottom_.back()), slot);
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

template <typename F> void RegistryGeometry::ForEachNear(const RowArea& area, F&& visit) const {
    // A box with a corner inside the area has its left edge within a box
    // width of the row, and its top or bottom edge at or below the area's
    // top. Either set holds every such box; walk the smaller one. In a wide
    // chart few boxes stand beside a row; down a long chain few boxes reach
    // below its last row. Counting both with a growing cap costs about what
    // the smaller one costs.
    const int low = area.left - widest_;
    const int high = area.right - narrowest_;
    const auto reachBegin = byReach_.lower_bound({area.top, INT_MIN});
    for (size_t cap = 32;; cap *= 4) {
        size_t reaching = 0;
        for (auto it = reachBegin; it != byReach_.end() && reaching < cap; ++it) {
            ++reaching;
        }
        const size_t beside = lefts_.CountBetween(low, high, cap);
        if (reaching < cap && reaching <= beside) {
            for (auto it = reachBegin; it != byReach_.end(); ++it) {
                if (lefts_.InOrder(it->second)) {
                    visit(it->second, lefts_.Left(it->second));
                }
            }
            return;
        }
        if (beside < cap) {
            lefts_.ForEachBetween(low, high, visit);
            return;
        }
    }
}

void RegistryGeometry::Push(const RowArea& area, const ExcludedCodes& excluded,
                            const QString& parentCode) {
    // The boxes that must stay: those whose code an excluded entry has (by
    // collation) and those with the parent's code (exactly). The excluded
    // list is made on the first box that needs it. Classes first: a new
    // code may classify every box again.
    TOrgList excludedList;
    bool excludedKnown = false;
    std::vector<int> excludedClassList; // in the list's order
    std::unordered_set<int> excludedClasses;
    const auto knowExcluded = [&] {
        if (excludedKnown) {
            return;
        }
        excludedKnown = true;
        excluded(excludedList);
        for (const auto* list : {&excludedList.MainList(), &excludedList.SideList()}) {
            for (const auto& entry : *list) {
                ClassOf(entry.first);
            }
        }
        for (const auto* list : {&excludedList.MainList(), &excludedList.SideList()}) {
            for (const auto& entry : *list) {
                const int cls = ranks_.Rank(entry.first);
                excludedClassList.push_back(cls);
                excludedClasses.insert(cls);
            }
        }
    };
    const auto stays = [&](size_t s) {
        if (codes_[s] == parentCode) {
            return true;
        }
        knowExcluded();
        return excludedClasses.count(class_[s]) > 0;
    };

    // Survey.
    bool pushRight = false;
    bool pushLeft = false;
    int leftmost = INT_MAX;
    int rightmost = INT_MIN;
    const auto between = [](int v, int low, int high) { return v >= low && v <= high; };
    ForEachNear(area, [&](int slot, int l) {
        const size_t s = static_cast<size_t>(slot);
        const int r = l + width_[s];
        if (!(between(l, area.left, area.right) || between(r, area.left, area.right)) ||
            !(between(top_[s], area.top, area.bottom) ||
              between(bottom_[s], area.top, area.bottom))) {
            return;
        }
        if (stays(s)) {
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
    if (!pushRight && !pushLeft) {
        return;
    }

    // Every box on a pushing side moves but those that stay: take them out
    // of the order for the move.
    knowExcluded();
    std::vector<int> held;
    for (int cls : excludedClassList) {
        const auto& slots = slotsByClass_[static_cast<size_t>(cls)];
        held.insert(held.end(), slots.begin(), slots.end());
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
    int nearest = 0;
    if (pushRight && lefts_.FirstFrom(area.middle, nearest)) {
        // The nearest box right of the middle anywhere in the chart.
        leftmost = std::min(leftmost, nearest);
    }
    const int d = pushRight ? std::abs(area.right + kRowGap - leftmost) : 0;
    const int e = pushLeft ? std::abs(area.left - kRowGap - rightmost) : 0;
    lefts_.MoveApart(area.middle, d, -e);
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
