#pragma once

#include <memory>
#include <vector>

namespace velorin {

// Left edges of boxes (known by slot numbers) kept in ascending order, for
// pushing boxes aside row after row. The order is cut into blocks that each
// carry a pending shift, so that moving every box left of a line one way and
// every box right of it the other way costs a walk over the blocks, not over
// the boxes; such a move keeps the order. Slots can also be kept outside the
// order, where their left edge never moves. Panel pixels.
class OrderedLefts {
public:
    OrderedLefts() = default;
    OrderedLefts(const OrderedLefts&) = delete;
    OrderedLefts& operator=(const OrderedLefts&) = delete;
    ~OrderedLefts();

    // Puts a slot into the order at `left`.
    void Insert(int slot, int left);
    // Keeps a slot outside the order at `left`.
    void Keep(int slot, int left);
    // Takes a slot out of the order; it keeps its current left edge.
    void Remove(int slot);
    bool InOrder(int slot) const;
    int Left(int slot) const;

    // Calls visit(slot, left) for every slot in the order whose left edge
    // lies in [low, high], in ascending order.
    template <typename F> void ForEachBetween(int low, int high, F&& visit) const {
        size_t b = FirstBlockFrom(low);
        for (; b < blocks_.size(); ++b) {
            const Block& block = *blocks_[b];
            for (size_t i = LowerBound(block, low); i < block.sortedSlots.size(); ++i) {
                const int slot = block.sortedSlots[i];
                const int left = raw_[static_cast<size_t>(slot)] + block.offset;
                if (left > high) {
                    return;
                }
                visit(slot, left);
            }
        }
    }
    // How many slots in the order have a left edge in [low, high], counted
    // up to `cap`: the walk stops there, so asking costs at most `cap` steps.
    size_t CountBetween(int low, int high, size_t cap) const {
        size_t count = 0;
        if (cap == 0) {
            return 0;
        }
        for (size_t b = FirstBlockFrom(low); b < blocks_.size(); ++b) {
            const Block& block = *blocks_[b];
            for (size_t i = LowerBound(block, low); i < block.sortedSlots.size(); ++i) {
                if (LeftIn(block, i) > high || ++count == cap) {
                    return count;
                }
            }
        }
        return count;
    }
    // The smallest left edge in the order at or right of x; false when none.
    bool FirstFrom(int x, int& left) const;
    // Moves every slot in the order whose left edge is at or right of x by
    // `rightBy` and every other one by `leftBy`. Slots right of x must stay
    // right of those left of it (rightBy >= leftBy).
    void MoveApart(int x, int rightBy, int leftBy);

private:
    struct Block {
        int offset = 0;               // pending shift of every slot in the block
        std::vector<int> sortedSlots; // ascending by left edge
    };

    int LeftIn(const Block& block, size_t i) const {
        return raw_[static_cast<size_t>(block.sortedSlots[i])] + block.offset;
    }
    size_t LowerBound(const Block& block, int x) const;
    // The first block whose last left edge is at or right of x; the number of blocks when none.
    size_t FirstBlockFrom(int x) const;
    void Grow(int slot);
    void SplitBlock(size_t b, size_t at);
    void MergeIfSmall(size_t b);

    std::vector<std::unique_ptr<Block>> blocks_;
    std::vector<int> raw_;        // left edge less the block's shift; the left edge outside
    std::vector<Block*> blockOf_; // null outside the order
};

} // namespace velorin
