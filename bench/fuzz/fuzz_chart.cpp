// Feeds made from the fuzzer's bytes through build, zoom, page arrangement
// and page rendering: codes that repeat or differ only in case, parents
// missing or in circles, staff units anywhere, odd and extreme levels, text
// with ampersands, line breaks and Korean, free labels.
#include "demo/feed_reader.h"
#include "fuzz_support.h"
#include <velorin/chart/org_data_info.h>

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace velorin;

namespace {

// Decodes one fuzzer input into a feed and hands it to fuzz::Walk. The bytes are read in sequence:
// flags, zoom, root code, node count, then the fields of each node and at last an optional label.
// Reads past the end give zero, so an input of any length is usable. The sequence is the input
// format: adding or moving a read changes what saved inputs stand for. The root, node codes and
// parents all draw on this one list, which is how they come to collide or differ only in case or
// spaces.
const QStringList kSharedCodes = {QStringLiteral("A0000"),   QStringLiteral("a0000"),
                                  QStringLiteral("B1"),      QStringLiteral("b1"),
                                  QStringLiteral("C 2"),     QStringLiteral(""),
                                  QStringLiteral("D&E"),     QStringLiteral("가나"),
                                  QStringLiteral(" A0000 "), QStringLiteral("\t")};

// Bytes below 200 give the ordinary levels 0 to 11 (13 gives 1). The other 56 pick from the table
// by remainder, which reaches all 16 entries: 200 gives entry 8, 1000001.
double Level(fuzz::Bytes& bytes) {
    const int b = bytes.Next();
    if (b < 200) {
        return b % 12;
    }
    static const double kOdd[] = {-1.0,
                                  -0.0,
                                  1.25,
                                  2.5,
                                  999.0,
                                  1001.0,
                                  1000000.0,
                                  -1000000.0,
                                  1000001.0,
                                  1e8,
                                  -1e8,
                                  1e300,
                                  std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::denorm_min(),
                                  2147483647.0};
    return kOdd[b % static_cast<int>(std::size(kOdd))];
}

// Joins up to nine pieces, one byte each after the count: the bytes 3, 0, 1, 3 give "R&기획". A
// count of 0 gives an empty text. The last piece is a zero-width space, which allows a line break
// without showing.
QString Text(fuzz::Bytes& bytes) {
    static const QString kPieces[] = {QStringLiteral("R"),  QStringLiteral("&"),
                                      QStringLiteral(" "),  QStringLiteral("기획"),
                                      QStringLiteral("\n"), QStringLiteral("Research"),
                                      QStringLiteral("W"),  QStringLiteral("\u200b")};
    QString text;
    const int pieces = bytes.Below(10);
    for (int i = 0; i < pieces; ++i) {
        text += kPieces[bytes.Below(static_cast<int>(std::size(kPieces)))];
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Returns at once when the application already exists, so repeating it for every input costs
    // next to nothing.
    fuzz::StartApplication();
    fuzz::Bytes bytes(data, size);
    // Bit 1 turns ShowAll off, 2 passes person lines, 4 sets content sizes, 8 adds a label and 16
    // makes that label's text transparent.
    const int flags = bytes.Next();
    const int zoom = fuzz::ZoomChoice(bytes);
    TDataControl feed;
    feed.ShowAll = (flags & 1) == 0;
    feed.SetRootCode(kSharedCodes[bytes.Below(static_cast<int>(kSharedCodes.size()))]);

    QStringList codes;
    const int count = bytes.Below(64);
    // Also stops when the bytes run out; otherwise a short input would be padded with nodes made
    // of zeros.
    for (int i = 0; i < count && !bytes.Empty(); ++i) {
        const int kind = bytes.Next();
        // One kind in four takes a shared code, which may repeat: 7 gives entry 1, "a0000". The
        // rest get N and the index, unique within the feed.
        const QString code = kind % 4 == 3
                                 ? kSharedCodes[(kind / 4) % static_cast<int>(kSharedCodes.size())]
                                 : QStringLiteral("N%1").arg(i);
        const double level = Level(bytes);
        const int parentPick = bytes.Next();
        QString parent;
        // A shared code as parent may belong to no node, to this node or to a later one, which is
        // where missing parents and circles come from. Otherwise 0 leaves the parent empty, and
        // other values pick an earlier node: 5 with three codes gives codes[2].
        if (parentPick % 8 == 7) {
            parent = kSharedCodes[(parentPick / 8) % static_cast<int>(kSharedCodes.size())];
        } else if (parentPick != 0 && !codes.isEmpty()) {
            parent = codes[parentPick % codes.size()];
        }
        const QString type = bytes.Below(5) == 0 ? QStringLiteral("01") : QStringLiteral("00");
        const QString name = Text(bytes);
        TOrgBaseDataInfo description;
        // Read even when the flag below leaves it out, so that bit does not shift the bytes that
        // follow. The braces guarantee that the left text is read first.
        const PersonLines person{Text(bytes), Text(bytes)};
        FeedReader::Describe(description, code, name, type, (flags & 2) ? &person : nullptr);
        if (flags & 4) {
            TOrgContentInfo& content = description.ContentInfo();
            // Minimum and maximum are drawn independently, so the minimum may be the larger: bytes
            // 30 and 5 ask for at least 30 and at most 5 characters.
            content.MinWidthChars = bytes.Below(40);
            content.MaxWidthChars = bytes.Below(40);
            content.MinLines = bytes.Below(12);
            content.MaxLines = bytes.Below(12);
            content.SetAlignment(static_cast<std::uint8_t>(bytes.Below(4)));
        }
        feed.AddNode(code, name, level, parent, type, &description);
        // Added only after the node is complete, so a pick by index refers to a node before this
        // one.
        codes << code;
    }
    if (flags & 8) {
        // Both coordinates run from -40 to 159, so a label can also lie at negative positions.
        TOrgLabel* label =
            feed.TextsInfo.AddText(bytes.Below(200) - 40, bytes.Below(200) - 40, Text(bytes));
        label->SetAlignment(static_cast<TAlignment>(bytes.Below(3)));
        label->SetTransparentText((flags & 16) != 0);
    }

    // Declared after the feed and so destroyed before it, since BuildChart is given a pointer to
    // the feed.
    TOrgChart chart;
    chart.SetupPageArea();
    fuzz::Walk(chart, feed, zoom);
    return 0;
}
