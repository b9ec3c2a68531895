/*
 * Builds reproducible random organisations from one seeded random generator. Tree draws a depth,
 * has LevelSizes spread the units over the levels and links each unit to a parent; MarkSideUnits
 * then turns some leaves into side units. Fill passes the result to a TDataControl as boxes, while
 * Tables turns it into database rows. Both rely on a parent's index being lower than its
 * children's. Every draw advances the shared rng_, so adding, dropping or reordering one changes
 * all that follows, and a second run on the same object continues the sequence instead of
 * repeating it.
 */
#include "org_generator.h"

#include <velorin/chart/data_control.h>
#include <velorin/chart/org_data_info.h>

#include <algorithm>
#include <cmath>

namespace velorin {

namespace {

struct Names {
    const char* korean;
    const char* latin;
};

const Names kDepartments[] = {
    {"경영지원", "Management Support"},
    {"인사", "Human Resources"},
    {"재무", "Finance"},
    {"영업", "Sales"},
    {"마케팅", "Marketing"},
    {"연구개발", "R&D"},
    {"품질", "Quality"},
    {"생산", "Production"},
    {"구매", "Purchasing"},
    {"물류", "Logistics"},
    {"전략기획", "Strategy"},
    {"정보기술", "IT"},
    {"고객지원", "Customer Care"},
    {"법무", "Legal"},
    {"홍보", "Public Relations"},
};

// Unit kinds and duties by depth; deeper units repeat the last.
const Names kKinds[] = {{"본사", "Headquarters"}, {"본부", "Division"}, {"실", "Office"},
                        {"팀", "Team"},           {"파트", "Part"},     {"그룹", "Group"}};
const Names kDuties[] = {{"대표이사", "CEO"}, {"본부장", "Head"}, {"실장", "Director"},
                         {"팀장", "Manager"}, {"파트장", "Lead"}, {"그룹장", "Leader"}};

const Names kSurnames[] = {{"김", "Kim"},  {"이", "Lee"},  {"박", "Park"}, {"최", "Choi"},
                           {"정", "Jung"}, {"강", "Kang"}, {"조", "Cho"},  {"윤", "Yoon"},
                           {"장", "Jang"}, {"임", "Lim"}};
const Names kGivenNames[] = {{"민준", "Minjun"}, {"서연", "Seoyeon"}, {"도윤", "Doyun"},
                             {"하은", "Haeun"},  {"지호", "Jiho"},    {"서준", "Seojun"},
                             {"예은", "Yeeun"},  {"시우", "Siwoo"},   {"유나", "Yuna"},
                             {"지우", "Jiwoo"}};

// Takes the array by reference, so the size is known at compile time and a plain pointer is
// refused.
template <typename T, size_t N> constexpr int Count(const T (&)[N]) {
    return static_cast<int>(N);
}

const Names& ByDepth(const Names* table, int size, int depth) {
    // With six entries, depth 2 reads entry 2 and depth 9 reads entry 5.
    return table[std::min(depth, size - 1)];
}

// The duty of a unit's head at `depth`, in Korean and Latin.
QString DutyName(int depth) {
    const Names& duty = ByDepth(kDuties, Count(kDuties), depth);
    return QString::fromUtf8(duty.korean) + QLatin1Char(' ') + QString::fromUtf8(duty.latin);
}

} // namespace

// Index 42 gives "U0000042". The zero padding makes text order equal number order up to 9999999;
// larger indexes get an eighth digit and sort differently.
QString GeneratedCode(int index) {
    return QStringLiteral("U%1").arg(index, 7, 10, QLatin1Char('0'));
}

// Needs depth >= 1 and units >= 2 * depth - 1, which Tree ensures by limiting the depth; otherwise
// two units per level below the root would not fit.
std::vector<int> OrgGenerator::LevelSizes(int units, int depth) const {
    // Growth g with 1 + g + g^2 + ... + g^(depth-1) = units.
    double low = 1.0;
    double high = 12.0;
    // Bisection works because the sum grows with g, and 100 halvings go past the precision of a
    // double. For 63 units on 6 levels it closes in on g = 2, as 1 + 2 + 4 + 8 + 16 + 32 = 63.
    for (int i = 0; i < 100; ++i) {
        const double g = (low + high) / 2;
        double sum = 0;
        double term = 1;
        for (int d = 0; d < depth; ++d) {
            sum += term;
            term *= g;
        }
        (sum < units ? low : high) = g;
    }
    std::vector<int> sizes(static_cast<size_t>(depth), 0);
    sizes[0] = 1;
    int placed = 1;
    for (int d = 1; d < depth; ++d) {
        const int levelsAfter = depth - 1 - d;
        const int remaining = units - placed;
        // The rounded powers seldom add up to the exact total, so the last level absorbs the
        // difference.
        int n = d == depth - 1 ? remaining : static_cast<int>(std::lround(std::pow(low, d)));
        if (d < depth - 1) {
            // The last level takes whatever is left, even beyond 12 a parent.
            n = std::max(n, 2);
            n = std::min(n, 12 * sizes[static_cast<size_t>(d - 1)]);
            // Applied last so that two units stay reserved for each later level. With 11 units on
            // 6 levels, level 1 has 10 remaining and 4 levels after it, so it gets 10 - 8 = 2.
            n = std::min(n, remaining - 2 * levelsAfter);
        }
        sizes[static_cast<size_t>(d)] = n;
        placed += n;
    }
    return sizes;
}

std::vector<OrgGenerator::Unit> OrgGenerator::Tree(int units) {
    int depth = 6 + Below(5);
    // Each level below the root needs two units, so 7 units allow at most (7 + 1) / 2 = 4 levels:
    // 1 + 2 + 2 + 2.
    depth = std::max(1, std::min(depth, (units + 1) / 2));
    depth_ = depth;
    const std::vector<int> sizes = LevelSizes(units, depth);

    std::vector<Unit> tree;
    tree.reserve(static_cast<size_t>(units));
    tree.push_back(Unit{});
    // levelBegin and levelEnd bound the level above as a half-open index range, which works
    // because levels are appended one after another.
    int levelBegin = 0;
    int levelEnd = 1;
    for (int d = 1; d < depth && static_cast<int>(tree.size()) < units; ++d) {
        const int n = sizes[static_cast<size_t>(d)];
        const int m = levelEnd - levelBegin;
        const int fewest = (n + 11) / 12;
        const int most = std::max(fewest, std::min(m, n / 2));
        // For example, 30 units under a level of 20 give fewest = 41 / 12 = 3 and most = min(20,
        // 15) = 15. The n / 2 bound leaves two children for each chosen parent.
        const int parents = fewest + Below(most - fewest + 1);
        // A random choice of parents on the level above, kept in their order.
        std::vector<int> candidates;
        for (int i = levelBegin; i < levelEnd; ++i) {
            candidates.push_back(i);
        }
        for (int i = 0; i < parents; ++i) {
            std::swap(candidates[static_cast<size_t>(i)],
                      candidates[static_cast<size_t>(i + Below(m - i))]);
        }
        std::vector<int> chosen(candidates.begin(), candidates.begin() + parents);
        // Children are appended parent by parent, so sorted parents keep the numbering
        // breadth-first.
        std::sort(chosen.begin(), chosen.end());
        std::vector<int> counts(static_cast<size_t>(parents), std::min(2, n));
        int spare = n - 2 * parents;
        // Hands out what is left beyond two each, one unit per draw. A draw that hits a parent
        // with 12 children is repeated while another parent still has room.
        while (spare > 0) {
            const size_t i = static_cast<size_t>(Below(parents));
            if (counts[i] < 12 ||
                std::all_of(counts.begin(), counts.end(), [](int c) { return c >= 12; })) {
                ++counts[i];
                --spare;
            }
        }
        for (int p = 0; p < parents; ++p) {
            const int parent = chosen[static_cast<size_t>(p)];
            for (int c = 0; c < counts[static_cast<size_t>(p)]; ++c) {
                Unit u;
                u.parent = parent;
                u.depth = d;
                tree.push_back(u);
                // MarkSideUnits recognises a leaf by this count being zero.
                ++tree[static_cast<size_t>(parent)].children;
            }
        }
        levelBegin = levelEnd;
        levelEnd = static_cast<int>(tree.size());
    }
    return tree;
}

// Only leaves qualify, so a side unit never has children, and starting at index 1 keeps the root
// out.
void OrgGenerator::MarkSideUnits(std::vector<Unit>& tree, int minDepth) {
    std::vector<int> leaves;
    for (size_t i = 1; i < tree.size(); ++i) {
        if (tree[i].children == 0 && tree[i].depth >= minDepth) {
            leaves.push_back(static_cast<int>(i));
        }
    }
    // About one unit in twenty, limited by the leaves available: a tree of 200 asks for 10.
    const int wanted = std::min(static_cast<int>(leaves.size()),
                                static_cast<int>(std::lround(tree.size() * 0.05)));
    for (int i = 0; i < wanted; ++i) {
        const int left = static_cast<int>(leaves.size()) - i;
        // Swaps a random leaf from those not yet taken into place i, so no leaf is picked twice.
        std::swap(leaves[static_cast<size_t>(i)], leaves[static_cast<size_t>(i + Below(left))]);
        tree[static_cast<size_t>(leaves[static_cast<size_t>(i)])].side = true;
    }
    sideUnits_ = wanted;
}

QString OrgGenerator::PersonName() {
    // The two draws stand in separate statements because their order within one expression would
    // be up to the compiler, and with it the name a seed gives.
    const Names& surname = kSurnames[Below(Count(kSurnames))];
    const Names& given = kGivenNames[Below(Count(kGivenNames))];
    return QString::fromUtf8(surname.korean) + QString::fromUtf8(given.korean) + QLatin1Char(' ') +
           QString::fromUtf8(surname.latin) + QLatin1Char(' ') + QString::fromUtf8(given.latin);
}

// Finance at depth 3 with index 42 becomes "재무팀 42 Finance Team"; the index keeps names distinct
// within a run.
QString OrgGenerator::UnitName(const Unit& unit, int index) {
    const Names& dept = kDepartments[Below(Count(kDepartments))];
    const Names& kind = ByDepth(kKinds, Count(kKinds), unit.depth);
    return QString::fromUtf8(dept.korean) + QString::fromUtf8(kind.korean) + QLatin1Char(' ') +
           QString::number(index) + QLatin1Char(' ') + QString::fromUtf8(dept.latin) +
           QLatin1Char(' ') + QString::fromUtf8(kind.latin);
}

void OrgGenerator::AddUnit(TDataControl& feed, const std::vector<Unit>& tree, int index) {
    const Unit& unit = tree[static_cast<size_t>(index)];
    const QString name = UnitName(unit, index);

    TOrgBaseDataInfo info;
    info.ContentInfo().Font.SetColor(clBlack);
    info.SetCode(GeneratedCode(index));
    info.ContentInfo().Font.SetSize(9);
    TOrgItemList& items = info.ContentInfo().Items;
    TItemStyle* title = items.AddLine(name);
    title->Font.SetBold(true);
    title->Font.SetSize(10);
    title->Alignment = 2;
    items.AddLine(QStringLiteral(" "));
    TItemStyle* dutyLine = items.AddLine(DutyName(unit.depth));
    dutyLine->Font.SetBold(true);
    dutyLine->Font.SetUnderline(true);
    dutyLine->Alignment = 2;
    items.AddLine(QStringLiteral(" "));
    items.AddLine(PersonName())->Alignment = 2;
    info.ContentInfo().MinWidthChars = 12;
    info.ContentInfo().MaxWidthChars = 20;
    // Equal limits, one above the five lines added here.
    info.ContentInfo().MinLines = 6;
    info.ContentInfo().MaxLines = 6;
    // The type text and the side box flag both come from unit.side and must agree.
    const QString type = unit.side ? QStringLiteral("01") : QStringLiteral("00");
    info.SetSideBox(unit.side);
    const QString high = unit.parent < 0 ? QString() : GeneratedCode(unit.parent);
    feed.AddNode(info.GetCode(), name, unit.depth + 1, high, type, &info);
}

// A count of zero or less leaves the feed untouched, root code included.
void OrgGenerator::Fill(TDataControl& feed, int units) {
    if (units <= 0) {
        return;
    }
    std::vector<Unit> tree = Tree(units);
    MarkSideUnits(tree);
    feed.SetRootCode(GeneratedCode(0));
    for (int i = 0; i < static_cast<int>(tree.size()); ++i) {
        AddUnit(feed, tree, i);
    }
}

OrgTables OrgGenerator::Tables(int units, const OrgShape& shape) {
    OrgTables tables;
    if (units <= 0) {
        return tables;
    }
    // Several roots: the children of an extra root that is left out.
    const int skipped = shape.SeveralRoots ? 1 : 0;
    // One more unit is requested to make up for the root that is dropped.
    std::vector<Unit> tree = Tree(units + skipped);
    // With several roots minDepth is 2, so the units at depth 1, which become roots, cannot be
    // side units.
    MarkSideUnits(tree, 1 + skipped);
    depth_ -= skipped;

    // Levels below each unit's parent; a gap carries over to the whole subtree.
    std::vector<int> level(tree.size(), 1);
    tables.Units.reserve(tree.size());
    for (int i = skipped; i < static_cast<int>(tree.size()); ++i) {
        const Unit& unit = tree[static_cast<size_t>(i)];
        // A single root has parent -1, below skipped = 0. With several roots the children of
        // dropped unit 0 have parent 0, below skipped = 1.
        const bool isRoot = unit.parent < skipped;
        int& own = level[static_cast<size_t>(i)];
        if (!isRoot) {
            // The parent's level is already final, because its index is lower.
            own = level[static_cast<size_t>(unit.parent)] + 1;
            // The flag is tested first, so no draw is used up when gaps are off. Under a parent at
            // level 3, a gap puts the unit at 5 instead of 4 and its children at 6 or deeper.
            if (shape.LevelGaps && !unit.side && Below(40) == 0) {
                ++own;
            }
        }

        OrgUnitRow row;
        row.Code = GeneratedCode(i - skipped);
        row.Name = UnitName(unit, i - skipped);
        row.Type = unit.side ? QStringLiteral("01") : QStringLiteral("00");
        row.Level = own;
        row.HighCode = isRoot ? QString() : GeneratedCode(unit.parent - skipped);

        // Draws 0 to 89 create a person, 90 to 94 leave PersonId empty, and 95 to 99 name an "X"
        // id that has no person row.
        const int personDraw = Below(100);
        if (personDraw < 90) {
            PersonRow person;
            person.PersonId = QStringLiteral("P%1").arg(i - skipped, 7, 10, QLatin1Char('0'));
            // Uses the tree depth rather than the level, so a gap does not change the duty.
            person.DutyName = DutyName(unit.depth - skipped);
            person.Name = PersonName();
            row.PersonId = person.PersonId;
            tables.Persons.push_back(person);
        } else if (personDraw >= 95) {
            // A person who has left: the unit still names them.
            row.PersonId = QStringLiteral("X%1").arg(i - skipped, 7, 10, QLatin1Char('0'));
        }
        tables.Units.push_back(row);
    }
    return tables;
}

} // namespace velorin
