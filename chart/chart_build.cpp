#include "chart/data_control.h"
#include "chart/org_base.h"
#include "chart/org_chart.h"
#include "chart/org_line.h"
#include "chart/org_record.h"
#include "chart/rounding.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Grid of the build, in pixels at 100 %.
constexpr int kStartColumn = 40;
constexpr int kStartRow = 4;
constexpr int kBoxReserve = 80; // the default box width, kept free right of the start
constexpr int kLevelGap = 16;   // between boxes placed side by side on a level row

using Keyed = std::pair<QString, std::unique_ptr<TMOrgRecord>>;
using KeyedList = std::vector<Keyed>;

void SortKeyed(KeyedList& list) {
    std::sort(list.begin(), list.end(),
              [](const Keyed& a, const Keyed& b) { return CompareCodes(a.first, b.first) < 0; });
}

int FindFirst(const KeyedList& list, const QString& key) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (CompareCodes(list[i].first, key) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::unique_ptr<TMOrgRecord> MakeRecord(const TOrgDataInfo& node, const QString& highCode,
                                        int childCount) {
    auto r = std::make_unique<TMOrgRecord>();
    r->Code = node.Code;
    r->Level = node.Level;
    r->Name = node.Name;
    r->HighCode = highCode;
    r->ChildCount = childCount;
    r->TypeCode = node.TypeCode;
    r->DataInfo = node.DataInfo;
    return r;
}

// The working lists of one build.
struct BuildLists {
    KeyedList byParent;
    KeyedList byLevel;
    KeyedList byCode;
    std::vector<QString> levelKeys;

    // The state record of a code, shared by all levels.
    TMOrgRecord* State(const QString& code) const {
        const int i = FindFirst(byCode, CodeKeyText(code));
        return i < 0 ? nullptr : byCode[static_cast<size_t>(i)].second.get();
    }

    // The children of `code` in the by-parent list: the run of entries from
    // the first with an equal key whose parent code equals `code` exactly.
    template <typename F> void ForEachChild(const QString& code, F&& visit) const {
        const int first = FindFirst(byParent, CodeKeyText(code));
        if (first < 0) {
            return;
        }
        for (size_t i = static_cast<size_t>(first); i < byParent.size(); ++i) {
            TMOrgRecord* child = byParent[i].second.get();
            if (child->HighCode != code) {
                break;
            }
            visit(*child);
        }
    }
};

} // namespace

void TOrgChart::BuildChart(const TDataControl* feed, bool useFeed) {
    ShowBusy(true, +1);
    const bool wasSuspended = UpdatesSuspended();
    SetUpdatesSuspended(true);
    std::vector<TOrgBase*> made; // every box of this build, for the stray bookkeeping

    heldOrigin_ = QPoint(ChartOriginX(), ChartOriginY());
    originHeld_ = true;

    const auto cleanUp = [&] {
        originHeld_ = false;
        AdoptStrayBoxes(made);
        SetUpdatesSuspended(wasSuspended);
        if (view_) {
            view_->RepaintPagePanel();
        }
        ShowBusy(false, -1);
        ArrangePages();
    };

    try {
        ClearChart();
        // Labels of an earlier build have been placed already; only the new
        // copies are placed below.
        TextsInfo().Clear();
        ZoomPercent = 100;
        ZoomScale = 1.0;

        BuildLists lists;
        const QPoint start = GridPoint(kStartColumn, kStartRow);
        int nextX = start.x();
        int rightEdge = start.x() + kBoxReserve;

        if (useFeed && feed) {
            const int count = feed->NodeCount();
            for (int i = 0; i < count; ++i) {
                const TOrgDataInfo& node = feed->NodeRef(i);
                const QString high = TrimCode(node.HighCode);
                lists.byParent.emplace_back(CodeKeyText(high), MakeRecord(node, high, 0));
                const QString levelKey = LevelKey(node.Level);
                const bool known =
                    std::any_of(lists.levelKeys.begin(), lists.levelKeys.end(),
                                [&](const QString& k) { return CompareCodes(k, levelKey) == 0; });
                if (!known) {
                    lists.levelKeys.push_back(levelKey);
                }
            }
            std::sort(lists.levelKeys.begin(), lists.levelKeys.end(),
                      [](const QString& a, const QString& b) { return CompareCodes(a, b) < 0; });
            SortKeyed(lists.byParent);

            for (int i = 0; i < count; ++i) {
                const TOrgDataInfo& node = feed->NodeRef(i);
                int children = 0;
                lists.ForEachChild(node.Code, [&](const TMOrgRecord&) { ++children; });
                lists.byLevel.emplace_back(ByLevelKey(node.Level, node.Code),
                                           MakeRecord(node, node.HighCode, children));
            }
            for (const Keyed& e : lists.byLevel) {
                auto copy = std::make_unique<TMOrgRecord>(*e.second);
                copy->Placed = false;
                copy->Box = nullptr;
                lists.byCode.emplace_back(CodeKeyText(copy->Code), std::move(copy));
            }
            SortKeyed(lists.byLevel);
        }

        for (const QString& key : lists.levelKeys) {
            double level = 0.0;
            if (!ParseLevelKey(key, level)) {
                continue;
            }
            const int y = GridPoint(20, level + 4).y();
            size_t i = 0;
            while (i < lists.byLevel.size() && !(lists.byLevel[i].second->Level == level)) {
                ++i;
            }
            for (; i < lists.byLevel.size() && lists.byLevel[i].second->Level == level; ++i) {
                const TMOrgRecord& r = *lists.byLevel[i].second;
                TOrgLineGroup group;
                TOrgList fresh;
                TMOrgRecord* state = lists.State(r.Code);
                if (r.ChildCount > 0) {
                    TOrgBase* parent = nullptr;
                    bool created = false;
                    if (!state->Placed) {
                        parent = AddBox(nextX, y, *r.DataInfo, false);
                        made.push_back(parent);
                        state->Placed = true;
                        state->Box = parent;
                        created = true;
                    } else {
                        parent = state->Box;
                    }
                    group.AddMember(parent);
                    lists.ForEachChild(r.Code, [&](const TMOrgRecord& c) {
                        TMOrgRecord* childState = lists.State(c.Code);
                        if (childState->Placed) {
                            return;
                        }
                        TOrgBase* child =
                            AddBox(0, GridPoint(0, c.Level + 2).y(), *c.DataInfo, false);
                        made.push_back(child);
                        parent->AddChild(child);
                        childState->Placed = true;
                        childState->Box = child;
                        group.AddMember(child);
                        fresh.Add(child);
                    });
                    MakeRoomForRow(parent, fresh);
                    const RowPlacement row = PlaceChildrenRow(parent, fresh);
                    if (created) {
                        fresh.Add(parent);
                    }
                    AddMainBoxes(fresh);
                    AddLineGroup(group);
                    if (row.hasRight && row.right > rightEdge) {
                        nextX = row.right;
                        rightEdge = row.right;
                    }
                } else {
                    if (state->Placed || r.TypeCode == QLatin1String("01")) {
                        continue;
                    }
                    TOrgBase* box = AddBox(nextX + kLevelGap, y, *r.DataInfo, false);
                    made.push_back(box);
                    fresh.Add(box);
                    AddMainBoxes(fresh);
                    nextX = nextX + kLevelGap + box->Width();
                    rightEdge = nextX;
                    state->Placed = true;
                    state->Box = box;
                }
            }
        }

        if (feed && feed->ShowAll) {
            RouteConnectors(true);
        }
        for (int i = 0; i < Boxes().MainCount(); ++i) {
            TOrgBase* box = Boxes().MainItem(i);
            if (box->Children().SideCount() > 0) {
                MakeRoomForColumn(box, box->Children());
                PlaceSideColumn(box, box->Children());
            }
        }
        if (feed) {
            if (feed->ShowAll) {
                RouteSideConnectors();
            }
            feed->TextsInfo.CopyTexts(TextsInfo());
            TextsInfo().PlaceOnPanel(*this);
        }
        SaveBaseGeometry();
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

TOrgBase* TOrgChart::AddBox(int x, int y, const TOrgBaseDataInfo& description, bool registerBox) {
    auto box = std::make_unique<TOrgBase>(this);
    box->PlaceAt(x, y);
    box->AssignDataInfo(description);
    if (registerBox) {
        Boxes().Add(box.get());
    }
    return box.release();
}

QPoint TOrgChart::GridPoint(double column, double row) const {
    const QPoint origin = originHeld_ ? heldOrigin_ : QPoint(ChartOriginX(), ChartOriginY());
    return QPoint(RoundUpAbove04(column * 16) + origin.x(), RoundUpAbove04(row * 25) + origin.y());
}

void TOrgChart::ClearChart() {
    Boxes().FreeAll();
    strayBoxes_.clear();
    LineGroups().Clear();
}

void TOrgChart::AddMainBoxes(const TOrgList& list) {
    for (const auto& e : list.MainList()) {
        Boxes().Add(e.second);
    }
}

void TOrgChart::AddLineGroup(const TOrgLineGroup& group) {
    LineGroups().AddCopy(group);
}

void TOrgChart::SaveBaseGeometry() {
    for (int i = 0; i < Boxes().MainCount(); ++i) {
        TOrgBase* box = Boxes().MainItem(i);
        box->SaveBase();
        const TOrgList& children = box->Children();
        for (int s = 0; s < children.SideCount(); ++s) {
            children.SideItem(s)->SaveBase();
        }
    }
    for (int g = 0; g < LineGroups().GroupCount(); ++g) {
        const TOrgLineGroup* group = LineGroups().GroupAt(g);
        for (int l = 0; l < group->LineCount(); ++l) {
            group->LineAt(l)->SaveBase();
        }
    }
    for (int t = 0; t < TextsInfo().TextCount(); ++t) {
        TextsInfo().TextAt(t)->SaveBase();
    }
}

void TOrgChart::AdoptStrayBoxes(const std::vector<TOrgBase*>& made) {
    std::unordered_set<const TOrgBase*> reached;
    reached.reserve(made.size() * 2);
    for (const auto& e : Boxes().MainList()) {
        reached.insert(e.second);
        for (const auto& side : e.second->Children().SideList()) {
            reached.insert(side.second);
        }
    }
    for (TOrgBase* box : made) {
        if (!reached.count(box)) {
            strayBoxes_.emplace_back(box);
        }
    }
}
