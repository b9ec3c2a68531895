/*
 * Keeps slots sorted by left edge in blocks, each with one pending shift, so moving long runs of
 * slots touches mainly the blocks. A slot's edge is its raw_ value plus the offset of its block in
 * blockOf_, or raw_ alone outside the order. The searches are binary, first over the blocks and
 * then inside one, and rely on two rules: blocks follow each other in ascending order and none is
 * empty. Insert, Remove and MoveApart keep these rules with the help of SplitBlock and
 * MergeIfSmall.
 */
#include <velorin/chart/ordered_lefts.h>

#include <algorithm>
#include <iterator>

namespace velorin {

namespace {

// Blocks are split beyond twice this size and merged with a neighbour
// while both together stay within it.
constexpr size_t kBlockSize = 256;

} // namespace

OrderedLefts::~OrderedLefts() = default;

void OrderedLefts::Grow(int slot) {
    const size_t need = static_cast<size_t>(slot) + 1;
    if (raw_.size() < need) {
        raw_.resize(need, 0);
        blockOf_.resize(need, nullptr);
    }
}

bool OrderedLefts::InOrder(int slot) const {
    // A slot beyond the array has not been seen yet and counts as outside the order.
    return static_cast<size_t>(slot) < blockOf_.size() && blockOf_[static_cast<size_t>(slot)];
}

int OrderedLefts::Left(int slot) const {
    const size_t s = static_cast<size_t>(slot);
    // There is no range check: the arrays must already reach the slot, as they do after Insert or
    // Keep.
    return raw_[s] + (blockOf_[s] ? blockOf_[s]->offset : 0);
}

size_t OrderedLefts::LowerBound(const Block& block, int x) const {
    size_t low = 0;
    size_t high = block.sortedSlots.size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (LeftIn(block, mid) < x) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

size_t OrderedLefts::FirstBlockFrom(int x) const {
    size_t low = 0;
    size_t high = blocks_.size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        const Block& block = *blocks_[mid];
        if (LeftIn(block, block.sortedSlots.size() - 1) < x) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

void OrderedLefts::Keep(int slot, int left) {
    Grow(slot);
    if (InOrder(slot)) {
        Remove(slot);
    }
    raw_[static_cast<size_t>(slot)] = left;
}

void OrderedLefts::Insert(int slot, int left) {
    Grow(slot);
    if (InOrder(slot)) {
        Remove(slot);
    }
    if (blocks_.empty()) {
        auto block = std::make_unique<Block>();
        block->sortedSlots.push_back(slot);
        raw_[static_cast<size_t>(slot)] = left;
        blockOf_[static_cast<size_t>(slot)] = block.get();
        blocks_.push_back(std::move(block));
        return;
    }
    size_t b = FirstBlockFrom(left);
    // Right of every edge: the slot goes to the end of the last block.
    if (b == blocks_.size()) {
        --b;
    }
    Block& block = *blocks_[b];
    const size_t at = LowerBound(block, left);
    block.sortedSlots.insert(block.sortedSlots.begin() + static_cast<std::ptrdiff_t>(at), slot);
    // Stored without the block's shift: left 100 in a block with offset 40 is kept as 60.
    raw_[static_cast<size_t>(slot)] = left - block.offset;
    blockOf_[static_cast<size_t>(slot)] = &block;
    // The 513th slot triggers a split into 256 and 257.
    if (block.sortedSlots.size() > 2 * kBlockSize) {
        SplitBlock(b, block.sortedSlots.size() / 2);
    }
}

void OrderedLefts::Remove(int slot) {
    const size_t s = static_cast<size_t>(slot);
    Block* block = blockOf_[s];
    if (!block) {
        return;
    }
    const int left = raw_[s] + block->offset;
    // The block stands where the order puts the left edge; equal edges may
    // run over a few blocks.
    size_t b = FirstBlockFrom(left);
    while (blocks_[b].get() != block) {
        ++b;
    }
    size_t i = LowerBound(*block, left);
    while (block->sortedSlots[i] != slot) {
        ++i;
    }
    block->sortedSlots.erase(block->sortedSlots.begin() + static_cast<std::ptrdiff_t>(i));
    // The full edge goes back into raw_, since no block offset is added from now on.
    raw_[s] = left;
    blockOf_[s] = nullptr;
    // An empty block must go at once, as FirstBlockFrom reads the last slot of the blocks it
    // probes.
    if (block->sortedSlots.empty()) {
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
        return;
    }
    MergeIfSmall(b);
    if (b > 0) {
        MergeIfSmall(b - 1);
    }
}

bool OrderedLefts::FirstFrom(int x, int& left) const {
    const size_t b = FirstBlockFrom(x);
    if (b == blocks_.size()) {
        return false;
    }
    const Block& block = *blocks_[b];
    left = LeftIn(block, LowerBound(block, x));
    return true;
}

// `at` must lie strictly inside the block so that both parts hold slots. The tail copies the
// offset, so the raw_ values stay valid.
void OrderedLefts::SplitBlock(size_t b, size_t at) {
    Block& block = *blocks_[b];
    auto tail = std::make_unique<Block>();
    tail->offset = block.offset;
    tail->sortedSlots.assign(block.sortedSlots.begin() + static_cast<std::ptrdiff_t>(at),
                             block.sortedSlots.end());
    block.sortedSlots.resize(at);
    for (int slot : tail->sortedSlots) {
        blockOf_[static_cast<size_t>(slot)] = tail.get();
    }
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(tail));
}

void OrderedLefts::MergeIfSmall(size_t b) {
    if (b + 1 >= blocks_.size()) {
        return;
    }
    Block& first = *blocks_[b];
    Block& second = *blocks_[b + 1];
    if (first.sortedSlots.size() + second.sortedSlots.size() > kBlockSize) {
        return;
    }
    // Re-bases the second block: with offsets 10 and 30, a raw 5 (edge 35) becomes 25, and 25 + 10
    // is still 35.
    const int shift = second.offset - first.offset;
    for (int slot : second.sortedSlots) {
        raw_[static_cast<size_t>(slot)] += shift;
        blockOf_[static_cast<size_t>(slot)] = &first;
    }
    first.sortedSlots.insert(first.sortedSlots.end(), second.sortedSlots.begin(),
                             second.sortedSlots.end());
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1);
}

// Cuts the order at x, then changes one offset per block. Edges 10, 20, 30 with x = 20, rightBy =
// 5 and leftBy = -5 become 5, 25, 35.
void OrderedLefts::MoveApart(int x, int rightBy, int leftBy) {
    size_t k = FirstBlockFrom(x);
    if (k < blocks_.size()) {
        const size_t at = LowerBound(*blocks_[k], x);
        if (at > 0) {
            SplitBlock(k, at);
            ++k;
        }
    }
    for (size_t b = 0; b < blocks_.size(); ++b) {
        blocks_[b]->offset += b < k ? leftBy : rightBy;
    }
    // Keep the blocks few: the cut may have left small ones around it.
    MergeIfSmall(k);
    // The merges go from right to left: each erases the block after its index, so the lower
    // indices stay valid.
    if (k > 0) {
        MergeIfSmall(k - 1);
    }
    if (k > 1) {
        MergeIfSmall(k - 2);
    }
}

} // namespace velorin
