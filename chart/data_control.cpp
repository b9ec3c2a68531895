/*
 * Stores a chart's nodes and their box descriptions in two vectors that grow together, so one
 * index serves both. Each node holds a plain pointer to its description, while the second vector
 * owns it until TakeDescription moves it out. If measuring was started first, AddNode also passes
 * every new description to it.
 */
#include <velorin/chart/data_control.h>

#include <velorin/chart/text_measure_ahead.h>

#include <stdexcept>

namespace velorin {

TDataControl::TDataControl() = default;

TDataControl::~TDataControl() = default;

void TDataControl::AddNode(const QString& code, const QString& name, double level,
                           const QString& highCode, const QString& typeCode,
                           const TOrgBaseDataInfo* description) {
    if (!description) {
        throw std::invalid_argument("TDataControl::AddNode: the box description must not be null");
    }
    auto copy = std::make_unique<TOrgBaseDataInfo>();
    CopyDataInfo(*description, *copy);
    // The flag is settled here from ShowAll and the root code as they stand now. Changing ShowAll
    // later leaves nodes already added as they are.
    copy->BoxInfo().Visible = (code == rootCode_) ? true : ShowAll;
    TOrgDataInfo node;
    node.Code = code;
    node.Level = level;
    node.Name = name;
    node.HighCode = highCode;
    node.TypeCode = typeCode;
    node.DataInfo = copy.get();
    descriptions_.push_back(std::move(copy));
    nodes_.push_back(std::move(node));
    if (measuring_) {
        // The pointer is to the heap object, so it stays valid when the vector reallocates.
        measuring_->Add(descriptions_.back().get());
    }
}

void TDataControl::MeasureTextsWhileAdding(int expectedNodes) {
    if (!measuring_ && TextMeasureAhead::Pays(expectedNodes)) {
        measuring_ = std::make_unique<TextMeasureAhead>(expectedNodes);
    }
}

std::unique_ptr<TextMeasureAhead> TDataControl::TakeTextMeasuring() {
    return std::move(measuring_);
}

void TDataControl::ReserveNodes(int count) {
    if (count > 0) {
        nodes_.reserve(static_cast<size_t>(count));
        descriptions_.reserve(static_cast<size_t>(count));
    }
}

TOrgDataInfo TDataControl::GetNode(int index) const {
    if (index < 0 || index >= NodeCount()) {
        throw std::out_of_range("TDataControl::GetNode: index out of range");
    }
    return nodes_[static_cast<size_t>(index)];
}

std::unique_ptr<TOrgBaseDataInfo> TDataControl::TakeDescription(int index) {
    // Checked against the descriptions, since DropNodes empties only the nodes. The slot stays
    // behind as null, which keeps the other indexes unchanged.
    if (index < 0 || static_cast<size_t>(index) >= descriptions_.size()) {
        throw std::out_of_range("TDataControl::TakeDescription: index out of range");
    }
    return std::move(descriptions_[static_cast<size_t>(index)]);
}

void TDataControl::DropNodes() {
    // Swapping with an empty vector returns its storage, which clear() keeps.
    std::vector<TOrgDataInfo>().swap(nodes_);
}

void TDataControl::SetRootCode(const QString& code) {
    rootCode_ = code;
    // Covers a root named after its node was added; AddNode covers the opposite order.
    for (TOrgDataInfo& node : nodes_) {
        if (node.Code == rootCode_) {
            node.DataInfo->BoxInfo().Visible = true;
            break;
        }
    }
}

} // namespace velorin
