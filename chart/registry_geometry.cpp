#include "chart/registry_geometry.h"

#include "chart/org_base.h"
#include "chart/org_list.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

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
    for (auto* v : {&left_, &width_, &top_, &bottom_, &class_}) {
        v->reserve(n);
    }
    for (const auto& entry : registry.MainList()) {
        Append(entry.second);
    }
}

void RegistryGeometry::Append(TOrgBase* box) {
    const QString code = box->DataInfo().GetCode();
    const int cls = ClassOf(code);
    slots_[box] = static_cast<int>(boxes_.size());
    left_.push_back(box->Left());
    width_.push_back(box->Width());
    top_.push_back(box->Top());
    bottom_.push_back(box->Top() + box->Height());
    visible_.push_back(box->Visible() ? 1 : 0);
    movable_.push_back(visible_.back());
    class_.push_back(cls);
    const int exact = ExactIdOf(code);
    const int slot = static_cast<int>(boxes_.size());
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
    for (int slot : held) {
        movable_[static_cast<size_t>(slot)] = 0;
    }

    // Survey, written so that it runs vectorised: it goes over the whole
    // chart for every row. The extremes start beyond any coordinate a box
    // can have.
    const int n = static_cast<int>(boxes_.size());
    const int* left = left_.data();
    const int* width = width_.data();
    const int* top = top_.data();
    const int* bottom = bottom_.data();
    const int* movable = movable_.data();
    const unsigned fromX = static_cast<unsigned>(area.left);
    const unsigned fromY = static_cast<unsigned>(area.top);
    const unsigned spanX = static_cast<unsigned>(area.right) - fromX;
    const unsigned spanY = static_cast<unsigned>(area.bottom) - fromY;
    const int middle = area.middle;
    int leftmost = INT_MAX;
    int rightmost = INT_MIN;
    int touchRight = 0;
    int touchLeft = 0;
    for (int i = 0; i < n; ++i) {
        const int l = left[i];
        const int r = l + width[i];
        const int across = static_cast<int>(static_cast<unsigned>(l) - fromX <= spanX) |
                           static_cast<int>(static_cast<unsigned>(r) - fromX <= spanX);
        const int down = static_cast<int>(static_cast<unsigned>(top[i]) - fromY <= spanY) |
                         static_cast<int>(static_cast<unsigned>(bottom[i]) - fromY <= spanY);
        const int touches = movable[i] & across & down;
        const int right = static_cast<int>(l >= middle);
        const int onRight = touches & right;
        const int onLeft = touches & (right ^ 1);
        leftmost = std::min(leftmost, onRight ? l : INT_MAX);
        rightmost = std::max(rightmost, onLeft ? r : INT_MIN);
        touchRight |= onRight;
        touchLeft |= onLeft;
    }
    const bool pushRight = touchRight != 0;
    const bool pushLeft = touchLeft != 0;
    if (pushRight || pushLeft) {
        if (pushRight) {
            // The nearest box right of the middle anywhere in the chart.
            for (int i = 0; i < n; ++i) {
                const int l = left[i];
                leftmost =
                    std::min(leftmost, (movable[i] & static_cast<int>(l >= middle)) ? l : INT_MAX);
            }
        }
        const int d = pushRight ? std::abs(area.right + kRowGap - leftmost) : 0;
        const int e = pushLeft ? std::abs(area.left - kRowGap - rightmost) : 0;
        int* shifted = left_.data();
        for (int i = 0; i < n; ++i) {
            const int l = shifted[i];
            const int by = l >= middle ? d : -e;
            shifted[i] = l + (movable[i] ? by : 0);
        }
    }
    for (int slot : held) {
        movable_[static_cast<size_t>(slot)] = visible_[static_cast<size_t>(slot)];
    }
}

void RegistryGeometry::Flush() {
    for (size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i]->SetLeft(left_[i]); // no change, no repaint request
    }
}

void RegistryGeometry::FlushBox(const TOrgBase* box) {
    const auto it = slots_.find(box);
    if (it != slots_.end()) {
        boxes_[static_cast<size_t>(it->second)]->SetLeft(left_[static_cast<size_t>(it->second)]);
    }
}

int RegistryGeometry::LeftOf(const TOrgBase* box) const {
    const auto it = slots_.find(box);
    return it == slots_.end() ? box->Left() : left_[static_cast<size_t>(it->second)];
}
