#include <velorin/chart/text_measure_ahead.h>

#include <velorin/chart/data_control.h>
#include <velorin/chart/text_measure_cache.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QThread>

#include <algorithm>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velorin {

namespace {

// Room for about one distinct text a unit; a feed with more takes the rest
// from the allocator.
constexpr std::size_t kBytesPerNode = 96;
constexpr std::size_t kNodesPerChunk = 256;
// The second thread costs some memory while it runs (its own font engines
// and the shaping's work space), and saves tens of milliseconds a few
// thousand units: below this the memory weighs more than the time.
constexpr int kMinNodes = 5000;
// Nodes looked at, evenly spread, to tell whether the cache knows a feed.
constexpr int kSampledNodes = 16;

// Hands the memory that ended threads freed back to the system: the C
// library keeps it with each thread's own heap, where no other thread takes
// it again.
void ReturnThreadHeaps() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

std::size_t BufferSize(int nodes) {
    return kBytesPerNode * static_cast<std::size_t>(std::max(nodes, 0));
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

bool TextMeasureAhead::Pays(int expectedNodes) {
    // Without a graphical application there are no fonts to measure in: a
    // program that only reads feeds has nothing to gain and would abort.
    return expectedNodes >= kMinNodes &&
           qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

bool TextMeasureAhead::Pays(const TDataControl& feed) {
    const int nodes = feed.NodeCount();
    if (!Pays(nodes)) {
        return false;
    }
    Chunk sample;
    for (int s = 0; s < kSampledNodes; ++s) {
        sample.push_back(feed.NodeRef(s * (nodes / kSampledNodes)).DataInfo);
    }
    return !CacheKnows(sample);
}

bool TextMeasureAhead::CacheKnows(const Chunk& chunk) {
    bool knows = true;
    MeasureChunk(chunk, [&knows](const TItemStyle& line) {
        knows = knows &&
                TextMeasureCache::Knows(ScaledMeasureFont(line.Font, line.Font.Size()), line.Text);
    });
    return knows;
}

TextMeasureAhead::TextMeasureAhead(int expectedNodes)
    : buffer_(std::make_unique_for_overwrite<std::byte[]>(BufferSize(expectedNodes))),
      memory_(buffer_.get(), BufferSize(expectedNodes)) {
    filling_.reserve(kNodesPerChunk);
}

TextMeasureAhead::TextMeasureAhead(const TDataControl& feed) : TextMeasureAhead(feed.NodeCount()) {
    for (int i = 0; i < feed.NodeCount(); ++i) {
        filling_.push_back(feed.NodeRef(i).DataInfo);
        if (filling_.size() == kNodesPerChunk) {
            Queue(std::exchange(filling_, {}));
        }
    }
    Start();
}

TextMeasureAhead::~TextMeasureAhead() {
    if (thread_) {
        // Unwinding before Finish: the thread takes no further chunk.
        {
            const std::lock_guard lock(mutex_);
            queue_.clear();
            closed_ = true;
        }
        queued_.notify_all();
        thread_->wait();
    }
    if (!lent_) {
        return;
    }
    TextMeasureCache::DropAhead();
    if (!TextMeasureCache::KeepsWidthsForNextBuild()) {
        return;
    }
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

void TextMeasureAhead::Add(const TOrgBaseDataInfo* description) {
    if (declined_ || !description) {
        return;
    }
    filling_.push_back(description);
    if (filling_.size() < kNodesPerChunk) {
        return;
    }
    if (!thread_) {
        // The same chart read again: the cache has its widths.
        if (CacheKnows(filling_)) {
            declined_ = true;
            filling_ = {};
            return;
        }
        Start();
    }
    Queue(std::exchange(filling_, {}));
    filling_.reserve(kNodesPerChunk);
}

void TextMeasureAhead::Queue(Chunk chunk) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(chunk));
    }
    queued_.notify_one();
}

TextMeasureAhead::Chunk TextMeasureAhead::Take(bool wait) {
    std::unique_lock lock(mutex_);
    if (wait) {
        queued_.wait(lock, [this] { return closed_ || !queue_.empty(); });
    }
    if (queue_.empty()) {
        return {};
    }
    Chunk chunk = std::move(queue_.front());
    queue_.pop_front();
    return chunk;
}

void TextMeasureAhead::Start() {
    thread_.reset(QThread::create([this] { MeasureOnThread(); }));
    thread_->start();
}

template <typename MeasureLine>
void TextMeasureAhead::MeasureChunk(const Chunk& chunk, MeasureLine&& measure) {
    for (const TOrgBaseDataInfo* description : chunk) {
        if (!description) {
            continue;
        }
        const TOrgItemList& items = description->ContentInfo().Items;
        for (int l = 0; l < items.LineCount(); ++l) {
            measure(*items.Line(l));
        }
    }
}

void TextMeasureAhead::MeasureOnThread() {
    // The metrics, like the font engines behind them, stay in this thread.
    std::vector<QFontMetrics> metrics;
    FontFinder finder;
    try {
        for (Chunk chunk = Take(true); !chunk.empty(); chunk = Take(true)) {
            MeasureChunk(chunk, [&](const TItemStyle& line) {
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
        }
    } catch (...) {
        // Out of memory: every width already kept is whole and right, and
        // the boxes measure whatever is missing themselves.
    }
}

void TextMeasureAhead::Finish() {
    if (!thread_) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        if (!filling_.empty()) {
            queue_.push_back(std::exchange(filling_, {}));
        }
        closed_ = true;
    }
    queued_.notify_all();
    // This thread's share goes through the cache itself. Its fonts are its
    // own list: the second thread is still adding to fonts_.
    std::deque<LineFonts> fonts;
    FontFinder finder;
    for (Chunk chunk = Take(false); !chunk.empty(); chunk = Take(false)) {
        MeasureChunk(chunk, [&](const TItemStyle& line) {
            const std::size_t font = finder.Find(fonts, line.Font);
            if (font == fonts.size()) {
                fonts.emplace_back(line.Font);
            }
            TextMeasureCache::Width(fonts[font].measureFont, line.Text);
        });
    }
    thread_->wait();
    thread_.reset();
    ReturnThreadHeaps();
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
