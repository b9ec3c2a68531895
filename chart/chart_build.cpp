#include <velorin/chart/code_ranks.h>
#include <velorin/chart/data_control.h>
#include <velorin/chart/level_bounds.h>
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>
#include <velorin/chart/org_record.h>
#include <velorin/chart/registry_geometry.h>
#include <velorin/chart/rounding.h>
#include <velorin/chart/text_measure_ahead.h>

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velorin {

namespace {

// Grid of the build, in pixels at 100 %.
constexpr int kStartColumn = 40;
constexpr int kStartRow = 4;
constexpr int kBoxReserve = 80; // the default box width, kept free right of the start
constexpr int kLevelGap = 16;   // between boxes placed side by side on a level row

TMOrgRecord MakeRecord(const TOrgDataInfo& node, int nodeIndex, int childCount) {
    TMOrgRecord r;
    r.Code = node.Code;
    r.Level = node.Level;
    r.Name = node.Name;
    r.HighCode = node.HighCode;
    r.ChildCount = childCount;
    r.TypeCode = node.TypeCode;
    r.DataInfo = node.DataInfo;
    r.Node = nodeIndex;
    return r;
}

// The box a new child joins. A side box stands in its parent's column and
// has no column of its own: its own side units join the column of its
// nearest ancestor that is not a side box (in code order, as the whole
// column is), so that every one of them is drawn and joined to the chart.
TOrgBase* ColumnOwner(TOrgBase* parent, const TOrgBase* child) {
    if (!child->DataInfo().SideBox()) {
        return parent;
    }
    TOrgBase* owner = parent;
    while (owner->DataInfo().SideBox() && owner->ParentBox()) {
        owner = owner->ParentBox();
    }
    return owner;
}

// One entry of a working list: the rank of its key among the list's keys
// (CompareCodes order), the rank of the node's own code key (for looking
// the code up) and the node. The keys themselves are needed only to rank
// them, and are not kept.
struct Entry {
    int rank = -1;
    int codeRank = -1;
    std::uint32_t node = 0;
};
using EntryList = std::vector<Entry>;

// Sorts by key. Ranks compare as the keys do, so the order is the one a
// sort by collating the keys gives.
void SortByRank(EntryList& list) {
    std::sort(list.begin(), list.end(),
              [](const Entry& a, const Entry& b) { return a.rank < b.rank; });
}

// For each rank, the index of the first entry with that key; -1 for none.
std::vector<int> FirstIndexByRank(const EntryList& list, int rankCount) {
    std::vector<int> first(static_cast<size_t>(rankCount), -1);
    for (size_t i = 0; i < list.size(); ++i) {
        int& f = first[static_cast<size_t>(list[i].rank)];
        if (f < 0) {
            f = static_cast<int>(i);
        }
    }
    return first;
}

// The working lists of one build, with indexes that find in one step what a
// search from the start of a list would find first.
struct BuildLists {
    // The record of each node, in feed order, with the parent code as
    // stored and the number of children. Both lists refer to them, so that
    // each node's record is made once.
    std::vector<TMOrgRecord> records;
    // Each node's parent code without its surrounding blanks, which the
    // by-parent list is keyed and matched on.
    std::vector<QString> trimmedParents;
    EntryList byParent; // key: the trimmed parent code
    EntryList byLevel;  // key: level and code
    std::vector<QString> levelKeys;

    std::vector<int> firstByParent;
    // Whether a code's box is made, and which: one state for each rank of a
    // code key, shared by every node and level with that code.
    struct PlacementState {
        bool Placed = false;
        TOrgBase* Box = nullptr;
    };
    std::vector<PlacementState> placements;
    // The first by-level entry of each level (equal as numbers), so that a
    // level is found in one step however many levels come before it.
    std::unordered_map<double, size_t> firstByLevel;

    // The index of the first by-level entry whose level equals `level`;
    // the list's size when there is none.
    size_t FirstOfLevel(double level) const {
        const auto it = firstByLevel.find(level);
        return it == firstByLevel.end() ? byLevel.size() : it->second;
    }

    const TMOrgRecord& Record(const Entry& e) const { return records[e.node]; }

    // The placement state of a code (given by the rank of its key).
    PlacementState* State(int codeRank) {
        return codeRank < 0 ? nullptr : &placements[static_cast<size_t>(codeRank)];
    }

    // The children of `code` in the by-parent list: the run of entries from
    // the first with an equal key whose parent code equals `code` exactly.
    template <typename F> void ForEachChild(const QString& code, int codeRank, F&& visit) const {
        const int first = codeRank < 0 ? -1 : firstByParent[static_cast<size_t>(codeRank)];
        if (first < 0) {
            return;
        }
        for (size_t i = static_cast<size_t>(first); i < byParent.size(); ++i) {
            const Entry& child = byParent[i];
            if (trimmedParents[child.node] != code) {
                break;
            }
            visit(child);
        }
    }

    void Fill(const TDataControl& feed);
};

void BuildLists::Fill(const TDataControl& feed) {
    const int count = feed.NodeCount();
    const size_t n = static_cast<size_t>(count);
    trimmedParents.resize(n);
    std::vector<QString> keyTexts;
    keyTexts.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        const TOrgDataInfo& node = feed.NodeRef(static_cast<int>(i));
        trimmedParents[i] = TrimCode(node.HighCode);
        keyTexts.push_back(CodeKeyText(node.Code));
        keyTexts.push_back(CodeKeyText(trimmedParents[i]));
    }
    const CodeRanks codeKeys(keyTexts); // ranks of every code key and parent key

    // First pass: the by-parent list and the distinct levels.
    QSet<QString> seenLevelKeys;
    std::vector<QString> distinctLevelKeys; // in the order first met
    byParent.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const TOrgDataInfo& node = feed.NodeRef(static_cast<int>(i));
        Entry e;
        e.rank = codeKeys.Rank(keyTexts[2 * i + 1]);
        e.codeRank = codeKeys.Rank(keyTexts[2 * i]);
        e.node = static_cast<std::uint32_t>(i);
        byParent.push_back(e);
        const QString levelKey = LevelKey(node.Level);
        if (!seenLevelKeys.contains(levelKey)) {
            seenLevelKeys.insert(levelKey);
            distinctLevelKeys.push_back(levelKey);
        }
    }
    // Of keys that collate equal, the first met stands for them all; ranks
    // tell equal keys apart and order them with one collation per key.
    const CodeRanks levelKeyRanks(distinctLevelKeys);
    std::vector<bool> rankTaken(static_cast<size_t>(levelKeyRanks.RankCount()), false);
    for (const QString& key : distinctLevelKeys) {
        const size_t rank = static_cast<size_t>(levelKeyRanks.Rank(key));
        if (!rankTaken[rank]) {
            rankTaken[rank] = true;
            levelKeys.push_back(key);
        }
    }
    std::sort(levelKeys.begin(), levelKeys.end(), [&](const QString& a, const QString& b) {
        return levelKeyRanks.Rank(a) < levelKeyRanks.Rank(b);
    });
    SortByRank(byParent);
    firstByParent = FirstIndexByRank(byParent, codeKeys.RankCount());

    // Second pass: the by-level list with each node's number of children.
    std::vector<QString> levelTexts;
    levelTexts.reserve(n);
    byLevel.reserve(n);
    records.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const TOrgDataInfo& node = feed.NodeRef(static_cast<int>(i));
        Entry e;
        e.codeRank = codeKeys.Rank(keyTexts[2 * i]);
        e.node = static_cast<std::uint32_t>(i);
        int children = 0;
        ForEachChild(node.Code, e.codeRank, [&](const Entry&) { ++children; });
        records.push_back(MakeRecord(node, static_cast<int>(i), children));
        levelTexts.push_back(ByLevelKey(node.Level, node.Code));
        byLevel.push_back(e);
    }

    placements.assign(static_cast<size_t>(codeKeys.RankCount()), PlacementState{});

    const CodeRanks levelRanks(levelTexts);
    for (size_t i = 0; i < n; ++i) {
        byLevel[i].rank = levelRanks.Rank(levelTexts[i]);
    }
    SortByRank(byLevel);
    for (size_t i = 0; i < byLevel.size(); ++i) {
        const double level = Record(byLevel[i]).Level;
        if (!std::isnan(level)) { // a level that is not a number equals no level
            firstByLevel.emplace(level, i);
        }
    }
}

} // namespace

void TOrgChart::BuildChart(const TDataControl* feed, bool useFeed) {
    // The view hears of the new chart last, once its elements are indexed,
    // also after a build that failed part-way (the chart then shows what was
    // built).
    struct TellViewWhenDone {
        TOrgChart& chart;
        ~TellViewWhenDone() {
            if (chart.view_) {
                chart.view_->ChartBuilt();
            }
        }
    } tellView{*this};
    const DeferredIndex deferred(*this);
    ShowBusy(true, +1);
    const bool wasSuspended = UpdatesSuspended();
    SetUpdatesSuspended(true);
    std::vector<TOrgBase*> made; // every box of this build, for the stray bookkeeping

    heldOrigin_ = QPoint(ChartOriginX(), ChartOriginY());
    originHeld_ = true;

    const auto cleanUp = [&] {
        if (buildGeometry_) {
            buildGeometry_->Flush();
            buildGeometry_.reset();
        }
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
        if (useFeed && feed) {
            // Levels beyond what the grid can lay out are refused before
            // anything is placed, rather than overflowing coordinates.
            const QString problem = LevelRangeProblem(*feed);
            if (!problem.isEmpty()) {
                throw LevelRangeError(problem);
            }
        }
        // Labels of an earlier build have been placed already; only the new
        // copies are placed below.
        TextsInfo().Clear();
        ZoomPercent = 100;
        ZoomScale = 1.0;

        if (useFeed && feed) {
            PlaceFeedBoxes(*feed, made);
        }

        // Every box stands where the rows put it before anything else looks.
        if (buildGeometry_) {
            buildGeometry_->Flush();
            buildGeometry_.reset();
        }
        if (feed && feed->ShowAll) {
            RouteConnectors(true);
        }
        PlaceSideColumns();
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

void TOrgChart::BuildChart(std::unique_ptr<TDataControl> feed) {
    struct HandOver {
        TOrgChart& chart;
        HandOver(TOrgChart& c, TDataControl* f) : chart(c) { chart.handingOver_ = f; }
        ~HandOver() { chart.handingOver_ = nullptr; }
    } handOver(*this, feed.get());
    BuildChart(feed.get(), true);
}

void TOrgChart::PlaceFeedBoxes(const TDataControl& feed, std::vector<TOrgBase*>& made) {
    // The working lists live only while boxes are made: they are as large
    // as the feed, and routing and the side columns come after.
    BuildLists lists;
    const QPoint start = GridPoint(kStartColumn, kStartRow);
    int nextX = start.x();
    int rightEdge = start.x() + kBoxReserve;

    // The boxes' texts are measured beside the reading that made the feed,
    // or else beside the sorting below; the boxes then find their widths in
    // the cache.
    std::unique_ptr<TextMeasureAhead> measuring =
        handingOver_ ? handingOver_->TakeTextMeasuring() : nullptr;
    if (!measuring && TextMeasureAhead::Pays(feed)) {
        measuring = std::make_unique<TextMeasureAhead>(feed);
    }
    lists.Fill(feed);
    std::vector<QString> boxCodes;
    boxCodes.reserve(static_cast<size_t>(feed.NodeCount()));
    for (int i = 0; i < feed.NodeCount(); ++i) {
        boxCodes.push_back(feed.NodeRef(i).DataInfo->GetCode());
    }
    buildGeometry_ = std::make_unique<RegistryGeometry>(Boxes(), std::move(boxCodes));
    if (measuring) {
        measuring->Finish();
    }
    // The records hold what placing needs of the nodes, so a feed handed
    // over (the chart's own to discard) frees its nodes now, before the
    // boxes are made; their descriptions stay until the boxes take them.
    if (handingOver_) {
        handingOver_->DropNodes();
    }

    // Level by level from the smallest, within a level by code.
    for (const QString& key : lists.levelKeys) {
        double level = 0.0;
        if (!ParseLevelKey(key, level)) {
            continue;
        }
        const int y = GridPoint(20, level + 4).y();
        for (size_t i = lists.FirstOfLevel(level);
             i < lists.byLevel.size() && lists.Record(lists.byLevel[i]).Level == level; ++i) {
            const Entry& entry = lists.byLevel[i];
            const TMOrgRecord& r = lists.Record(entry);
            TOrgLineGroup group;
            TOrgList fresh;
            BuildLists::PlacementState* state = lists.State(entry.codeRank);
            if (r.ChildCount > 0) {
                // A parent: its box, unless its own parent placed it
                // already; its new children in a row below it; a group.
                TOrgBase* parent = nullptr;
                bool created = false;
                if (!state->Placed) {
                    parent = AddRecordBox(nextX, y, r);
                    made.push_back(parent);
                    state->Placed = true;
                    state->Box = parent;
                    created = true;
                } else {
                    parent = state->Box;
                }
                group.AddMember(parent);
                lists.ForEachChild(r.Code, entry.codeRank, [&](const Entry& e) {
                    const TMOrgRecord& c = lists.Record(e);
                    BuildLists::PlacementState* childState = lists.State(e.codeRank);
                    if (childState->Placed) {
                        return;
                    }
                    TOrgBase* child = AddRecordBox(0, GridPoint(0, c.Level + 2).y(), c);
                    made.push_back(child);
                    ColumnOwner(parent, child)->AddChild(child);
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
                // A leaf no parent placed goes on the level row; a side
                // unit without a parent that placed it gets no box.
                if (state->Placed || r.TypeCode == QLatin1String("01")) {
                    continue;
                }
                TOrgBase* box = AddRecordBox(nextX + kLevelGap, y, r);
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
}

TOrgBase* TOrgChart::AddRecordBox(int x, int y, const TMOrgRecord& record) {
    std::unique_ptr<TOrgBaseDataInfo> description;
    if (handingOver_ && record.Node >= 0) {
        description = handingOver_->TakeDescription(record.Node);
    }
    if (!description) {
        return AddBox(x, y, *record.DataInfo, false);
    }
    auto box = std::make_unique<TOrgBase>(this);
    box->PlaceAt(x, y);
    box->AdoptDataInfo(std::move(description));
    return box.release();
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
    if (view_) {
        view_->ChartClearing();
    }
    unseamed_.clear();
    keptSheets_.clear();
    keepWholeProblem_.clear();
    Boxes().FreeAll();
    strayBoxes_.clear();
    LineGroups().Clear();
}

void TOrgChart::AddMainBoxes(const TOrgList& list) {
    for (const auto& e : list.MainList()) {
        Boxes().Add(e.second);
        if (buildGeometry_) {
            buildGeometry_->Append(e.second);
        }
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

} // namespace velorin
