#include <velorin/chart/text_measure_ahead.h>

#include <velorin/chart/data_control.h>
#include <velorin/chart/text_measure_cache.h>

#include <QFontMetrics>
#include <QThread>

#include <algorithm>
#include <limits>
#include <vector>

namespace velorin {

namespace {

// Room for about one distinct text a unit; a feed with more takes the rest
// from the allocator.
constexpr std::size_t kBytesPerNode = 96;
constexpr int kNodesPerChunk = 256;
// The second thread's own heap keeps about 0.4 MB after the thread ends
// (its font engines' memory, which the allocator does not give back), and
// at 10,000 units the thread saves some 20 ms: below this the memory weighs
// more than the time.
constexpr int kMinNodes = 50000;
// Nodes looked at, evenly spread, to tell whether the cache knows a feed.
constexpr int kSampledNodes = 16;

std::size_t BufferSize(const TDataControl& feed) {
    return kBytesPerNode * static_cast<std::size_t>(std::max(feed.NodeCount(), 0));
}

} // namespace

TextMeasureAhead::LineFonts::LineFonts(const FontValue& line)
    : lineFont(line), measureFont(ScaledMeasureFont(line, line.Size())) {}

TextMeasureAhead::MeasuredFont::MeasuredFont(const FontValue& line,
                                             std::pmr::memory_resource* memory)
    : LineFonts(line), widths(memory) {}

template <typename Font>
std::size_t TextMeasureAhead::FontFinder::Find(const std::deque<Font>& fonts,
                                               const FontValue& lineFont) {
    if (last < fonts.size() && fonts[last].lineFont.SameAs(lineFont)) {
        return last;
    }
    last = 0;
    while (last < fonts.size() && !fonts[last].lineFont.SameAs(lineFont)) {
        ++last;
    }
    return last;
}

bool TextMeasureAhead::Pays(const TDataControl& feed) {
    const int nodes = feed.NodeCount();
    if (nodes < kMinNodes) {
        return false;
    }
    for (int s = 0; s < kSampledNodes; ++s) {
        const TOrgBaseDataInfo* description = feed.NodeRef(s * (nodes / kSampledNodes)).DataInfo;
        if (!description) {
            continue;
        }
        const TOrgItemList& items = description->ContentInfo().Items;
        for (int l = 0; l < items.LineCount(); ++l) {
            const TItemStyle& line = *items.Line(l);
            if (!TextMeasureCache::Knows(ScaledMeasureFont(line.Font, line.Font.Size()),
                                         line.Text)) {
                return true;
            }
        }
    }
    return false;
}

TextMeasureAhead::TextMeasureAhead(const TDataControl& feed)
    : feed_(feed), buffer_(std::make_unique_for_overwrite<std::byte[]>(BufferSize(feed))),
      memory_(buffer_.get(), BufferSize(feed)),
      thread_(QThread::create([this] { MeasureOnThread(); })) {
    thread_->start();
}

TextMeasureAhead::~TextMeasureAhead() {
    if (thread_) {
        // Unwinding before Finish: the thread takes no further chunk.
        nextChunk_.store(std::numeric_limits<int>::max() / 2);
        thread_->wait();
    }
    if (!lent_) {
        return;
    }
    TextMeasureCache::DropAhead();
    // Keeping the widths only saves measuring them again; without the
    // memory for them they are let go.
    try {
        for (const MeasuredFont& f : fonts_) {
            if (!TextMeasureCache::HasRoom(f.measureFont,
                                           static_cast<qsizetype>(f.widths.size()))) {
                continue;
            }
            for (const auto& [text, width] : f.widths) {
                TextMeasureCache::Remember(f.measureFont, text, width);
            }
        }
    } catch (...) {
    }
}

template <typename MeasureLine> void TextMeasureAhead::MeasureChunks(MeasureLine&& measure) {
    const int nodes = feed_.NodeCount();
    for (;;) {
        const int chunk = nextChunk_.fetch_add(1);
        if (chunk >= (nodes + kNodesPerChunk - 1) / kNodesPerChunk) {
            return;
        }
        const int end = std::min(nodes, (chunk + 1) * kNodesPerChunk);
        for (int i = chunk * kNodesPerChunk; i < end; ++i) {
            const TOrgBaseDataInfo* description = feed_.NodeRef(i).DataInfo;
            if (!description) {
                continue;
            }
            const TOrgItemList& items = description->ContentInfo().Items;
            for (int l = 0; l < items.LineCount(); ++l) {
                measure(*items.Line(l));
            }
        }
    }
}

void TextMeasureAhead::MeasureOnThread() {
    // The metrics, like the font engines behind them, stay in this thread.
    std::vector<QFontMetrics> metrics;
    FontFinder finder;
    try {
        MeasureChunks([&](const TItemStyle& line) {
            const std::size_t font = finder.Find(fonts_, line.Font);
            if (font == fonts_.size()) {
                fonts_.emplace_back(line.Font, &memory_);
                metrics.emplace_back(fonts_.back().measureFont.ToQFont());
            }
            Widths& widths = fonts_[font].widths;
            if (widths.find(line.Text) == widths.end()) {
                widths.emplace(line.Text, metrics[font].horizontalAdvance(line.Text));
            }
        });
    } catch (...) {
        // Out of memory: every width already kept is whole and right, and
        // the boxes measure whatever is missing themselves.
        nextChunk_.store(std::numeric_limits<int>::max() / 2);
    }
}

void TextMeasureAhead::Finish() {
    if (!thread_) {
        return;
    }
    // This thread's share goes through the cache itself. Its fonts are its
    // own list: the second thread is still adding to fonts_.
    std::deque<LineFonts> fonts;
    FontFinder finder;
    MeasureChunks([&](const TItemStyle& line) {
        const std::size_t font = finder.Find(fonts, line.Font);
        if (font == fonts.size()) {
            fonts.emplace_back(line.Font);
        }
        TextMeasureCache::Width(fonts[font].measureFont, line.Text);
    });
    thread_->wait();
    thread_.reset();
    for (const MeasuredFont& f : fonts_) {
        const Widths* widths = &f.widths;
        TextMeasureCache::HoldAhead(f.measureFont, [widths](const QString& text) {
            const auto found = widths->find(text);
            return found == widths->end() ? -1 : found->second;
        });
    }
    lent_ = true;
}

} // namespace velorin
