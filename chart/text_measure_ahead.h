#pragma once

#include <velorin/platform/font_value.h>

#include <QHashFunctions>
#include <QString>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <unordered_map>
#include <vector>

class QThread;

namespace velorin {

class TDataControl;
class TOrgBaseDataInfo;

// Measures the texts of a feed's box descriptions on a second thread, so
// that sizing the boxes finds their widths in TextMeasureCache. Each width is
// Qt's for the same font and text, so a box is as wide as when it measures
// its own lines. The descriptions come in chunks: all at once from a whole
// feed, which the thread measures while the build sorts it, or one by one as
// a reader adds them to its feed, which the thread measures while the rest
// is read.
class TextMeasureAhead {
public:
    // Starts measuring a whole feed at once. The feed's descriptions must
    // not change until Finish.
    explicit TextMeasureAhead(const TDataControl& feed);
    // Measures the descriptions handed over by Add, for a feed that will
    // hold about `expectedNodes`. The thread starts with the first chunk,
    // unless the cache knows that chunk's texts already.
    explicit TextMeasureAhead(int expectedNodes);
    // Gives the cache what fits of the widths lent, so a later build of the
    // same texts finds them (unless the cache keeps nothing for one).
    ~TextMeasureAhead();
    TextMeasureAhead(const TextMeasureAhead&) = delete;
    TextMeasureAhead& operator=(const TextMeasureAhead&) = delete;

    // Hands one more description over; it must not change until Finish.
    void Add(const TOrgBaseDataInfo* description);

    // Measures what the thread has not taken yet in this thread, into the
    // cache, then lends the thread's widths to the cache for as long as this
    // lives. Called once, from the thread that sizes the boxes; afterwards
    // the descriptions may change.
    void Finish();

    // Whether measuring ahead is worth it: not for a feed of fewer than some
    // thousands of units, where the thread's own font engines cost more
    // memory than the time they save is worth, nor for texts the cache
    // knows already (the same chart built again, to fewer levels for
    // example), which the thread would measure again.
    static bool Pays(const TDataControl& feed);
    static bool Pays(int expectedNodes);

private:
    struct TextHash {
        std::size_t operator()(const QString& text) const noexcept { return qHash(text); }
    };
    using Widths = std::pmr::unordered_map<QString, int, TextHash>;
    using Chunk = std::vector<const TOrgBaseDataInfo*>;
    struct LineFonts {
        explicit LineFonts(const FontValue& line);
        FontValue lineFont;
        FontValue measureFont; // the line font at full size
    };
    // A font of the second thread, with the widths it measured in it.
    struct MeasuredFont : LineFonts {
        MeasuredFont(const FontValue& line, std::pmr::memory_resource* memory);
        Widths widths;
    };
    // The fonts of the lines met, the one met last tried first.
    struct FontFinder {
        std::size_t last = 0;
        template <typename Font>
        std::size_t Find(const std::deque<Font>& fonts, const FontValue& lineFont);
    };

    void Queue(Chunk chunk);
    // The next chunk queued; when none is, waits for one when `wait`, and
    // is empty once the last was taken.
    Chunk Take(bool wait);
    void Start();
    static bool CacheKnows(const Chunk& chunk);
    template <typename MeasureLine>
    static void MeasureChunk(const Chunk& chunk, MeasureLine&& measure);
    void MeasureOnThread();

    // The thread's widths live in memory this thread set aside: memory the
    // second thread took from the allocator itself would stay with that
    // thread's own heap after it ends, and no later work could use it.
    std::unique_ptr<std::byte[]> buffer_;
    std::pmr::monotonic_buffer_resource memory_;
    std::deque<MeasuredFont> fonts_;

    Chunk filling_;         // descriptions added since the last chunk was queued
    bool declined_ = false; // the cache knew the first chunk: nothing is measured ahead
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Chunk> queue_; // guarded by mutex_
    bool closed_ = false;     // guarded by mutex_: no chunk comes any more
    std::unique_ptr<QThread> thread_;
    bool lent_ = false;
};

} // namespace velorin
