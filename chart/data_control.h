#pragma once

#include <velorin/chart/org_data_info.h>
#include <velorin/chart/org_label.h>

#include <QString>

#include <memory>
#include <vector>

namespace velorin {

class TextMeasureAhead;

// One node of a feed. Copies share the description, which the feed owns.
struct TOrgDataInfo {
    QString Code;
    double Level = 0.0;
    QString Name;
    QString HighCode;
    QString TypeCode;
    TOrgBaseDataInfo* DataInfo = nullptr; // owned by the feed
};

// The node feed handed to a chart build: nodes in the order added, each with
// the feed's own copy of its box description, the root code, the ShowAll
// switch and free labels to place on the chart.
class TDataControl {
public:
    TDataControl();
    ~TDataControl();
    TDataControl(const TDataControl&) = delete;
    TDataControl& operator=(const TDataControl&) = delete;

    TOrgTextsInfo TextsInfo;
    bool ShowAll = true;

    // Appends a node with a copy of `description`, which stays the caller's.
    // Throws std::invalid_argument when `description` is null.
    void AddNode(const QString& code, const QString& name, double level, const QString& highCode,
                 const QString& typeCode, const TOrgBaseDataInfo* description);
    int NodeCount() const { return static_cast<int>(nodes_.size()); }
    // Makes room for `count` nodes in all, for a caller that knows how many
    // it will add: the feed then takes the room it needs at once.
    void ReserveNodes(int count);
    // A copy of node `index` (0-based, insertion order); throws std::out_of_range outside.
    TOrgDataInfo GetNode(int index) const;
    const TOrgDataInfo& NodeRef(int index) const { return nodes_.at(static_cast<size_t>(index)); }
    // Hands node `index`'s description over to a box of the chart being
    // built from this feed, which then owns it; the node's DataInfo still
    // points to it while the box lives. Null when it was handed over already.
    std::unique_ptr<TOrgBaseDataInfo> TakeDescription(int index);
    // Frees every node: NodeCount() is then 0. The descriptions stay, to be
    // handed over by TakeDescription with the nodes' old indexes.
    void DropNodes();
    // Measures the texts of the nodes added from now on on a second thread,
    // while the caller goes on reading, when a feed of `expectedNodes` is
    // worth it. A build the feed is handed over to takes the widths.
    void MeasureTextsWhileAdding(int expectedNodes);
    // The measuring started by MeasureTextsWhileAdding, or null.
    std::unique_ptr<TextMeasureAhead> TakeTextMeasuring();
    void SetRootCode(const QString& code);
    QString RootCode() const { return rootCode_; }

private:
    std::vector<TOrgDataInfo> nodes_;
    std::vector<std::unique_ptr<TOrgBaseDataInfo>> descriptions_;
    QString rootCode_;
    // Declared after the descriptions it reads, so it stops first.
    std::unique_ptr<TextMeasureAhead> measuring_;
};

} // namespace velorin
