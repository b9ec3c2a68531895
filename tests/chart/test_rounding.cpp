/*
 * Fixes the exact results of the chart's rounding helpers, RoundUpAbove04, ScaleByZoom,
 * TruncExtended and RoundHalfEven. Most cases sit where a value that looks whole or looks like a
 * tie is slightly off in binary, so that a change of precision or of comparison shows at once. The
 * first two run from tables of values, while TruncExtended is compared with a long double
 * reference over many factors.
 */
#include "support/testenv.h"
#include <velorin/chart/rounding.h>

#include <QApplication>
#include <QtTest>

#include <cmath>
#include <random>
#include <vector>

using namespace velorin;

class TestRounding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundUpAbove04_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        // The double nearest to 0.4 lies slightly above it and rounds up, while the one nearest to
        // 2.4 lies slightly below it and does not.
        QTest::newRow("0.4 counts as above") << 0.4 << 1;
        QTest::newRow("2.4 lies below 2.4") << 2.4 << 2;
        QTest::newRow("2.41") << 2.41 << 3;
        QTest::newRow("2.5") << 2.5 << 3;
        QTest::newRow("negative truncates") << -2.7 << -2;
        QTest::newRow("50.5 rounds up") << 50.5 << 51;
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("6.2 x 3") << 6.2 * 3 << 19;
        QTest::newRow("6.2 x 1") << 6.2 * 1.0 << 6;
        QTest::newRow("6.2 x 2 lies above 12.4") << 6.2 * 2 << 13;
        QTest::newRow("6.25 x 2") << 6.25 * 2 << 13;
        QTest::newRow("120 x 7/12") << 120 * (7.0 / 12.0) << 70;
    }
    void roundUpAbove04() {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(RoundUpAbove04(value), expected);
    }

    void scaleByZoom_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("expected");
        // A result of 0 becomes 1 at 20% and 50%, while 100% of 0 stays 0. Otherwise the product
        // is cut towards zero: 20% of -12 is -2.4 and gives -2.
        QTest::newRow("100% of 0") << 100 << 0 << 0;
        QTest::newRow("100% of 2") << 100 << 2 << 2;
        QTest::newRow("50% of 0 becomes 1") << 50 << 0 << 1;
        QTest::newRow("50% of 1") << 50 << 1 << 1;
        QTest::newRow("50% of 6") << 50 << 6 << 3;
        QTest::newRow("50% of -12") << 50 << -12 << -6;
        // The double 0.3 is a little less than 0.3, so ten times it is just under 3 and truncates
        // to 2. Rounded to double first, the product would be 3.
        QTest::newRow("30% of 10 in extended precision") << 30 << 10 << 2;
        QTest::newRow("70% of 10 in extended precision") << 70 << 10 << 6;
        QTest::newRow("20% of 2") << 20 << 2 << 1;
        QTest::newRow("20% of -12") << 20 << -12 << -2;
        QTest::newRow("60% of -12") << 60 << -12 << -7;
        QTest::newRow("150% of -12") << 150 << -12 << -18;
        QTest::newRow("50% of 3 (arrow head)") << 50 << 3 << 1;
        QTest::newRow("200% of 3") << 200 << 3 << 6;
    }
    void scaleByZoom() {
        QFETCH(int, percent);
        QFETCH(int, n);
        QFETCH(int, expected);
        QCOMPARE(ScaleByZoom(percent, n), expected);
    }

    // The product is truncated without switching the FPU's rounding mode; it
    // must still agree with a plain extended-precision truncation, above all
    // where the product lies within an extended ulp of a whole number.
    void truncExtendedAgreesWithExtendedTruncation() {
        const auto reference = [](double factor, int n) {
            return static_cast<int>(std::trunc(static_cast<long double>(factor) * n));
        };
        std::vector<double> factors = {0.0,       1.0,       0.3, 0.7, 0.1,  6.2,
                                       1.0 / 3.0, 2.0 / 3.0, 0.5, 1.5, 1e-9, 123.456};
        // Loops over a copy, because push_back on the vector being walked would invalidate the
        // iterators. The neighbouring doubles on both sides land products just below and just
        // above whole numbers.
        for (const double f : std::vector<double>(factors)) {
            factors.push_back(std::nextafter(f, 0.0));
            factors.push_back(std::nextafter(f, 1e9));
            factors.push_back(-f);
        }
        // A fixed seed keeps a failure repeatable.
        std::mt19937_64 random(16);
        std::uniform_real_distribution<double> anyFactor(-8.0, 8.0);
        for (int i = 0; i < 2000; ++i) {
            factors.push_back(anyFactor(random));
        }
        std::vector<int> ns = {0,         1,   -1,   2,     3,      10,      -10,
                               12,        -12, 1000, 99999, -99999, 1 << 20, (1 << 28) - 1,
                               -(1 << 28)};
        for (int i = 0; i < 200; ++i) {
            // Gives values from -1000000 to 1000000.
            ns.push_back(static_cast<int>(random() % 2000001) - 1000000);
        }
        for (const double f : factors) {
            for (const int n : ns) {
                const long double product = static_cast<long double>(f) * n;
                // Converting a product outside the range of int would be undefined, in the
                // reference as well; 123.456 times 1 << 28 is such a case.
                if (std::fabs(product) >= 0x1p31L) {
                    continue;
                }
                if (TruncExtended(f, n) != reference(f, n)) {
                    // Seventeen digits identify a double exactly. QFAIL also returns, so the first
                    // mismatch ends the test.
                    QFAIL(qPrintable(QStringLiteral("%1 x %2").arg(f, 0, 'g', 17).arg(n)));
                }
            }
        }
    }

    void roundHalfEven() {
        // Ties go to the even neighbour, so 2.5 falls to 2 and 3.5 rises to 4.
        QCOMPARE(RoundHalfEven(2.5), 2);
        QCOMPARE(RoundHalfEven(3.5), 4);
        QCOMPARE(RoundHalfEven(-0.4), 0);
        QCOMPARE(RoundHalfEven(4.8), 5);
        QCOMPARE(RoundHalfEven(6758 / 6.2), 1090);
        QCOMPARE(RoundHalfEven(4732 / 6.2), 763);
    }
};

VELORIN_TEST_MAIN(TestRounding)
#include "test_rounding.moc"
