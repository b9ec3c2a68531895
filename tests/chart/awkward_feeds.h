#pragma once

#include "chart/build_fixtures.h"

#include <cstdint>
#include <random>
#include <vector>

namespace velorin {

namespace fixtures {

// Random but reproducible feeds full of what real tables should not hold:
// parents that do not exist, cycles of parent codes, duplicate codes, codes
// that differ only in case or in blanks, levels such as 1.25 or negative,
// side units without parents and side flags that disagree with the type.
class FeedGenerator {
public:
    explicit FeedGenerator(std::uint32_t seed) : rng_(seed) {}

    void Fill(TDataControl& feed) {
        const int count = Below(40);
        feed.ShowAll = Below(5) != 0;
        std::vector<QString> codes;
        for (int i = 0; i < count; ++i) {
            codes.push_back(Code(count));
        }
        if (Below(2) == 0 && count > 0) {
            feed.SetRootCode(codes[size_t(Below(count))]);
        }
        for (int i = 0; i < count; ++i) {
            QString high;
            switch (Below(6)) {
            case 0:
                break; // a root
            case 1:
                high = QStringLiteral("NOWHERE");
                break;
            case 2:
                high = codes[size_t(i)]; // its own parent
                break;
            case 3:
                high = QStringLiteral(" ") + codes[size_t(Below(count))] + QStringLiteral("\t");
                break;
            default:
                high = codes[size_t(Below(count))];
                break;
            }
            const QString type = Below(6) == 0 ? QStringLiteral("01") : QStringLiteral("00");
            TOrgBaseDataInfo info;
            FillDescription(info, codes[size_t(i)],
                            (type == QLatin1String("01")) != (Below(12) == 0));
            for (int l = Below(4); l > 0; --l) {
                info.ContentInfo().Items.AddLine(QStringLiteral("line %1").arg(l));
            }
            feed.AddNode(codes[size_t(i)], codes[size_t(i)], Level(), high, type, &info);
        }
        for (int l = Below(3); l > 0; --l) {
            // The draws are made one by one, in a fixed order, so that every
            // compiler makes the same feed from a seed.
            const int top = Below(300);
            const int left = Below(500);
            feed.TextsInfo.AddText(left, top, QStringLiteral("label %1").arg(l));
        }
    }

private:
    int Below(int n) { return n <= 0 ? 0 : int(rng_() % std::uint32_t(n)); }

    QString Code(int count) {
        static const char* const prefixes[] = {"A", "a", "B", "b", "A 0", "A00", " C", "C ", "가"};
        const int number = Below(count / 2 + 1);
        const int prefix = Below(9);
        return QString::fromUtf8(prefixes[prefix]) + QString::number(number);
    }

    double Level() {
        static const double odd[] = {1.25, -1, 0, 2.5, -3.5, 7, 1e-9};
        return Below(3) == 0 ? odd[Below(7)] : double(1 + Below(5));
    }

    std::mt19937 rng_;
};

} // namespace fixtures

} // namespace velorin
