#include "support/testenv.h"
#include <velorin/chart/code_ranks.h>
#include <velorin/chart/org_list.h>

#include <QApplication>
#include <QTest>

#include <vector>

using namespace velorin;

// Ranks must order and match codes exactly as the box lists' comparison does.
class TestCodeRanks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ranksFollowCompareCodes() {
        const std::vector<QString> texts = {"A0000",
                                            "a0000",
                                            "A0001",
                                            "B",
                                            "b",
                                            "",
                                            " ",
                                            "A 1",
                                            "A01",
                                            "A0",
                                            "a",
                                            "\u0001",
                                            "A\u00011",
                                            "A1",
                                            "가",
                                            "나",
                                            "가1",
                                            "É",
                                            "e",
                                            "é",
                                            "00000001.0;A0000",
                                            "00000012.0;B",
                                            "000000-1.0;A",
                                            "00000001,0;A",
                                            "Z",
                                            "z ",
                                            "-",
                                            ".",
                                            ";"};
        const CodeRanks ranks(texts);
        for (const QString& a : texts) {
            QVERIFY(ranks.Rank(a) >= 0);
            QVERIFY(ranks.Rank(a) < ranks.RankCount());
            for (const QString& b : texts) {
                const int byCompare = CompareCodes(a, b);
                const int byRank = ranks.Rank(a) - ranks.Rank(b);
                QVERIFY2((byCompare < 0) == (byRank < 0) && (byCompare == 0) == (byRank == 0),
                         qPrintable(QStringLiteral("'%1' vs '%2'").arg(a, b)));
            }
        }
        QCOMPARE(ranks.Rank(QStringLiteral("A0000")), ranks.Rank(QStringLiteral("a0000")));
        QCOMPARE(ranks.Rank(QStringLiteral("unknown")), -1);
    }

    void empty() {
        const CodeRanks ranks(std::vector<QString>{});
        QCOMPARE(ranks.RankCount(), 0);
        QCOMPARE(ranks.Rank(QString()), -1);
    }
};

VELORIN_TEST_MAIN(TestCodeRanks)
#include "test_code_ranks.moc"
