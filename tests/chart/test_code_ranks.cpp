#include "support/testenv.h"
#include <velorin/chart/code_ranks.h>
#include <velorin/chart/org_list.h>

#include <QApplication>
#include <QLocale>
#include <QStringList>
#include <QTest>

#include <thread>
#include <vector>

using namespace velorin;

namespace {

std::vector<QString> CodeTexts() {
    return {"A0000", "a0000", "A0001", "B", "b", "", " ", "A 1", "A01", "A0", "a", "\u0001",
            "A\u00011", "A1", "가", "나", "가1", "É", "e", "é", "00000001.0;A0000", "00000012.0;B",
            "000000-1.0;A", "00000001,0;A", "Z", "z ", "-", ".", ";",
            // Letters whose case folds outside the plain alphabet, and pairs of surrogates.
            "\u00df", "SS", "\u03a3", "\u03c3", "\u03c2", "\u01c4", "\u01c5", "\u01c6", "\u0130",
            "\u0131", "i", "\u00ff", "\u0178", "\U00010400", "\U00010428", "A\U00010400",
            "a\U00010428", "a\U00010429", "\uffff"};
}

// The pairs of texts whose ranks order them otherwise than CompareCodes.
QStringList Disagreements(const std::vector<QString>& texts, const CodeRanks& ranks) {
    QStringList wrong;
    for (const QString& a : texts) {
        for (const QString& b : texts) {
            const int byCompare = CompareCodes(a, b);
            const int byRank = ranks.Rank(a) - ranks.Rank(b);
            if (ranks.Rank(a) < 0 || (byCompare < 0) != (byRank < 0) ||
                (byCompare == 0) != (byRank == 0)) {
                wrong << QStringLiteral("'%1' vs '%2'").arg(a, b);
            }
        }
    }
    return wrong;
}

} // namespace

// Ranks must order and match codes exactly as the box lists' comparison does.
class TestCodeRanks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ranksFollowCompareCodes() {
        const std::vector<QString> texts = CodeTexts();
        const CodeRanks ranks(texts);
        QCOMPARE(Disagreements(texts, ranks), QStringList());
        for (const QString& a : texts) {
            QVERIFY(ranks.Rank(a) < ranks.RankCount());
        }
        QCOMPARE(ranks.Rank(QStringLiteral("A0000")), ranks.Rank(QStringLiteral("a0000")));
        QCOMPARE(ranks.Rank(QStringLiteral("unknown")), -1);
    }

    // The C locale compares without regard to case, code unit by code unit.
    // Each thread has its own collator, made from the default locale of its
    // first comparison.
    void ranksFollowCompareCodesInTheCLocale() {
        const std::vector<QString> texts = CodeTexts();
        QLocale::setDefault(QLocale::c());
        QStringList wrong;
        std::thread([&] { wrong = Disagreements(texts, CodeRanks(texts)); }).join();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(wrong, QStringList());
    }

    void empty() {
        const CodeRanks ranks(std::vector<QString>{});
        QCOMPARE(ranks.RankCount(), 0);
        QCOMPARE(ranks.Rank(QString()), -1);
    }
};

VELORIN_TEST_MAIN(TestCodeRanks)
#include "test_code_ranks.moc"
