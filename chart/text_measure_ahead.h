#pragma once

#include <velorin/platform/font_value.h>

#include <QHashFunctions>
#include <QString>

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <memory_resource>
#include <unordered_map>

class QThread;

namespace velorin {

class TDataControl;

// Measures the texts of a feed's box descriptions on a second thread while
// the build sorts the feed, so that sizing the boxes finds their widths in
// TextMeasureCache. Each width is Qt's for the same font and text, so a box
// is as wide as when it measures its own lines.
class TextMeasureAhead {
public:
    // Starts measuring at once. The feed's descriptions must not change
    // until Finish.
    explicit TextMeasureAhead(const TDataControl& feed);
    // Gives the cache what fits of the widths lent, so a later build of the
    // same texts finds them.
    ~TextMeasureAhead();
    TextMeasureAhead(const TextMeasureAhead&) = delete;
    TextMeasureAhead& operator=(const TextMeasureAhead&) = delete;

    // Measures what the thread has not taken yet in this thread, into the
    // cache, then lends the thread's widths to the cache for as long as this
    // lives. Called once, from the thread that sizes the boxes; afterwards
    // the feed may change.
    void Finish();

    // Whether measuring ahead is worth it: not for a feed of fewer than
    // tens of thousands of units, where the thread's own font engines cost
    // more memory than the time they save is worth, nor for texts the cache
    // knows already (the same chart built again, to fewer levels for
    // example), which the thread would measure again.
    static bool Pays(const TDataControl& feed);

private:
    struct TextHash {
        std::size_t operator()(const QString& text) const noexcept { return qHash(text); }
    };
    using Widths = std::pmr::unordered_map<QString, int, TextHash>;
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

    // Measures the nodes of chunks taken in turn, until none is left.
    template <typename MeasureLine> void MeasureChunks(MeasureLine&& measure);
    void MeasureOnThread();

    const TDataControl& feed_;
    // Chunks of nodes handed out to both threads in turn.
    std::atomic<int> nextChunk_{0};
    // The thread's widths live in memory this thread set aside: memory the
    // second thread took from the allocator itself would stay with that
    // thread's own heap after it ends, and no later work could use it.
    std::unique_ptr<std::byte[]> buffer_;
    std::pmr::monotonic_buffer_resource memory_;
    std::deque<MeasuredFont> fonts_;
    std::unique_ptr<QThread> thread_;
    bool lent_ = false;
};

} // namespace velorin
