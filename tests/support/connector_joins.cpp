/*
 * Checks a JSON dump of a chart's layout for connector lines that fail to join their boxes, and
 * returns one sentence per fault. The boxes are read first, with side boxes filed under the main
 * box they follow. Each group of lines then gets a parent box, and its visible segments must form
 * one connected piece that meets the parent, the children and the parent's side boxes. Side
 * connectors laid for a child are set aside and matched at the end against those of the child's
 * own group, which may come later in the dump.
 */
#include "support/connector_joins.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace velorin::connector_joins {
namespace {

// Pixels from (x1, y1) to (x2, y2), both included.
struct Pixels {
    // The defaults describe an empty area, since the far ends lie before the near ones.
    int x1 = 0;
    int y1 = 0;
    int x2 = -1;
    int y2 = -1;
    bool Empty() const { return x2 < x1 || y2 < y1; }
};

// Both ends are included: 0..4 and 4..9 overlap, 0..4 and 5..9 do not.
bool Overlap(int a1, int a2, int b1, int b2) {
    return a1 <= b2 && b1 <= a2;
}

// Overlapping, or sharing an edge.
bool Touch(const Pixels& a, const Pixels& b) {
    // Needed because the stretching below would turn an empty range such as 0..-1 into 0..0, which
    // could then match.
    if (a.Empty() || b.Empty()) {
        return false;
    }
    const bool acrossOverlap = Overlap(a.x1, a.x2, b.x1, b.x2);
    const bool downOverlap = Overlap(a.y1, a.y2, b.y1, b.y2);
    // Stretching each range by one makes neighbours meet: rows 0..4 and 5..9 become 0..5 and
    // 5..10. The other axis must overlap unstretched, so two areas that meet just at a corner do
    // not touch.
    return (acrossOverlap && Overlap(a.y1, a.y2 + 1, b.y1, b.y2 + 1)) ||
           (downOverlap && Overlap(a.x1, a.x2 + 1, b.x1, b.x2 + 1));
}

struct Box {
    QString code;
    bool side = false;
    bool visible = true;
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<int> sides; // indexes of the side boxes listed after a main box
    // A box at left 10 with width 5 covers columns 10..14; zero width or height gives an empty
    // area.
    Pixels Area() const { return {left, top, left + width - 1, top + height - 1}; }
};

struct Segment {
    QString role;
    QString kind;
    bool horizontal = true;
    bool visible = true;
    int left = 0, top = 0, width = 0, height = 0;
    // Identifies a segment by role and exact geometry, so that the same connector laid by two
    // groups gives equal keys. Kind, direction and visibility do not take part.
    QString Key() const {
        return QStringLiteral("%1/%2/%3/%4/%5").arg(role).arg(left).arg(top).arg(width).arg(height);
    }
    // What the segment shows on screen: its line, one pixel thick, in the
    // middle of its rectangle across the line (rounded down).
    Pixels Shown() const {
        // A segment of negative extent shows as its mirror; an element is
        // clipped to its own rectangle, so an empty one shows nothing.
        const int l = width < 0 ? left + width : left;
        // A top of 50 with height -20 becomes 30 with height 20, which covers rows 30..49.
        const int t = height < 0 ? top + height : top;
        const int w = std::abs(width);
        const int h = std::abs(height);
        if (!visible || w == 0 || h == 0) {
            return {};
        }
        if (horizontal) {
            // Half of one less than the height rounds down: at top 10, a height of 4 gives row 11
            // and a height of 5 gives row 12.
            const int y = t + (h - 1) / 2;
            return {l, y, l + w - 1, y};
        }
        const int x = l + (w - 1) / 2;
        return {x, t, x, t + h - 1};
    }
};

// Missing or mistyped values read as an empty string, false or 0. A box without "visible"
// therefore counts as hidden, whatever the struct's default says.
Box ReadBox(const QJsonObject& o) {
    Box b;
    b.code = o.value(QLatin1String("code")).toString();
    b.side = o.value(QLatin1String("side")).toBool();
    b.visible = o.value(QLatin1String("visible")).toBool();
    b.left = o.value(QLatin1String("left")).toInt();
    b.top = o.value(QLatin1String("top")).toInt();
    b.width = o.value(QLatin1String("width")).toInt();
    b.height = o.value(QLatin1String("height")).toInt();
    return b;
}

Segment ReadSegment(const QJsonObject& o) {
    Segment s;
    s.role = o.value(QLatin1String("role")).toString();
    s.kind = o.value(QLatin1String("kind")).toString();
    const QString direction = o.value(QLatin1String("direction")).toString();
    // Any other direction, including a missing one, counts as vertical.
    s.horizontal = direction == QLatin1String("drLeftRight");
    s.visible = o.value(QLatin1String("visible")).toBool();
    s.left = o.value(QLatin1String("left")).toInt();
    s.top = o.value(QLatin1String("top")).toInt();
    s.width = o.value(QLatin1String("width")).toInt();
    s.height = o.value(QLatin1String("height")).toInt();
    return s;
}

// Disjoint sets over the indexes 0 to n - 1: each starts as its own root, and two indexes belong
// to the same piece when their roots are equal.
class Pieces {
public:
    explicit Pieces(size_t n) : up_(n) { std::iota(up_.begin(), up_.end(), size_t{0}); }
    size_t Root(size_t i) {
        while (up_[i] != i) {
            // Points the entry at its grandparent while walking up, which keeps later walks short.
            up_[i] = up_[up_[i]];
            i = up_[i];
        }
        return i;
    }
    // Links root to root, so whole pieces merge. Joining two members of one piece changes nothing.
    void Join(size_t a, size_t b) { up_[Root(a)] = Root(b); }

private:
    std::vector<size_t> up_;
};

// The side connector of one box, as a group lays it.
struct SideBlock {
    int owner = -1; // the main box whose side boxes it reaches; -1 when none
    QStringList keys;
};

} // namespace

// Input that does not parse gives a single message. Valid JSON without boxes or groups gives an
// empty list, because missing arrays read as empty.
QStringList Faults(const QByteArray& layoutDump) {
    QStringList faults;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(layoutDump, &error);
    if (error.error != QJsonParseError::NoError) {
        return {QStringLiteral("the dump is not JSON: %1").arg(error.errorString())};
    }
    const QJsonObject root = doc.object();

    std::vector<Box> boxes;
    QHash<QString, QList<int>> mainByCode;
    // An index and not a pointer, as the vector moves its boxes when it grows. While it is -1, a
    // side box is stored but belongs to no main box.
    int lastMain = -1;
    for (const QJsonValue v : root.value(QLatin1String("boxes")).toArray()) {
        Box b = ReadBox(v.toObject());
        const int index = static_cast<int>(boxes.size());
        if (b.side) {
            if (lastMain >= 0) {
                boxes[static_cast<size_t>(lastMain)].sides.push_back(index);
            }
        } else {
            lastMain = index;
            // A list per code, so that a code used by several main boxes can be told from a unique
            // one.
            mainByCode[b.code].append(index);
        }
        boxes.push_back(std::move(b));
    }

    QHash<int, QSet<QString>> ownSideBlocks; // by parent box: its side connectors
    struct Foreign {
        int group;
        int owner;
        QString key;
    };
    std::vector<Foreign> foreign;

    const QJsonArray groups = root.value(QLatin1String("groups")).toArray();
    for (int g = 0; g < groups.size(); ++g) {
        const QJsonObject group = groups.at(g).toObject();
        std::vector<int> members;
        bool known = true;
        for (const QJsonValue m : group.value(QLatin1String("members")).toArray()) {
            const QList<int> found = mainByCode.value(m.toString());
            // Once false it stays false: a single member whose code matches no main box, or more
            // than one, makes the whole group be skipped, since its lines could not be tied to
            // definite boxes.
            known = known && found.size() == 1;
            if (found.size() == 1) {
                members.push_back(found.front());
            }
        }
        std::vector<Segment> lines;
        for (const QJsonValue l : group.value(QLatin1String("lines")).toArray()) {
            lines.push_back(ReadSegment(l.toObject()));
        }
        const bool anyShown =
            std::any_of(lines.begin(), lines.end(), [](const Segment& s) { return s.visible; });
        if (!known || members.empty() || !anyShown) {
            continue;
        }
        // The topmost member is the parent; on equal tops the earlier one stays, because the
        // comparison is strict.
        int parent = members.front();
        for (int m : members) {
            if (boxes[static_cast<size_t>(m)].top < boxes[static_cast<size_t>(parent)].top) {
                parent = m;
            }
        }
        const Box& p = boxes[static_cast<size_t>(parent)];
        if (!p.visible) {
            continue;
        }
        const QString name = QStringLiteral("group %1 (parent %2)").arg(g).arg(p.code);
        // With the parent at top 10 and height 30, the other members must start at 40 or lower.
        // Other arrangements are skipped and not reported, as the checks below look for lines
        // leaving downwards and arriving from above.
        const bool childrenBelow = std::all_of(members.begin(), members.end(), [&](int m) {
            return m == parent || boxes[static_cast<size_t>(m)].top >= p.top + p.height;
        });
        // A parent with neither children nor side boxes has nothing to join.
        if (!childrenBelow || (members.size() == 1 && p.sides.empty())) {
            continue;
        }

        // Split off the side connectors laid for children.
        std::vector<SideBlock> blocks;
        std::vector<int> blockOf(lines.size(), -1);
        for (size_t i = 0; i < lines.size(); ++i) {
            const Segment& s = lines[i];
            // This role opens a new block, and later segments of kind "S" join the latest one.
            // Other kinds are passed over without closing it, and "S" segments before the first
            // block stay outside with index -1.
            if (s.role == QLatin1String("SU_MIDLINE")) {
                blocks.emplace_back();
            } else if (s.kind != QLatin1String("S") || blocks.empty()) {
                continue;
            }
            SideBlock& block = blocks.back();
            blockOf[i] = static_cast<int>(blocks.size()) - 1;
            block.keys << s.Key();
            // Owners are found through segments without a role, and the first such segment to find
            // one settles it for the block.
            if (!s.role.isEmpty() || block.owner >= 0) {
                continue;
            }
            for (int m : members) {
                for (int sideIndex : boxes[static_cast<size_t>(m)].sides) {
                    const Box& side = boxes[static_cast<size_t>(sideIndex)];
                    // The segment must end exactly where the side box begins and lie within its
                    // rows: left 100 and width 20 match a box at left 120.
                    if (s.left + s.width == side.left && s.top >= side.top &&
                        s.top < side.top + side.height) {
                        block.owner = m;
                    }
                }
            }
        }
        for (const SideBlock& block : blocks) {
            const QString key = block.keys.join(QLatin1Char(';'));
            // A block that reaches no side box is counted as the parent's own, so it goes through
            // the join checks too.
            if (block.owner < 0 || block.owner == parent) {
                ownSideBlocks[parent].insert(key);
            } else {
                foreign.push_back({g, block.owner, key});
            }
        }

        std::vector<Pixels> shown;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int b = blockOf[i];
            // Connectors laid for a child are left out; they need not touch the parent's lines and
            // could show up as a loose piece.
            const bool own = b < 0 || blocks[static_cast<size_t>(b)].owner < 0 ||
                             blocks[static_cast<size_t>(b)].owner == parent;
            const Pixels px = lines[i].Shown();
            if (own && !px.Empty()) {
                shown.push_back(px);
            }
        }
        // Goes on to the next group, since without segments the later checks would merely report
        // every visible box as unreached.
        if (shown.empty()) {
            faults << name + QStringLiteral(": no segment shows");
            continue;
        }
        Pieces pieces(shown.size());
        for (size_t a = 0; a < shown.size(); ++a) {
            for (size_t b = a + 1; b < shown.size(); ++b) {
                if (Touch(shown[a], shown[b])) {
                    pieces.Join(a, b);
                }
            }
        }
        QSet<size_t> roots;
        for (size_t a = 0; a < shown.size(); ++a) {
            roots.insert(pieces.Root(a));
        }
        // Distinct roots count the pieces: of three segments where just two touch, two roots
        // remain.
        if (roots.size() > 1) {
            faults << name + QStringLiteral(": its segments fall into %1 pieces").arg(roots.size());
        }

        // A line meets a box where it touches the box's edge or corner: at
        // the smallest zooms a box is a few pixels wide, and the line in the
        // middle of a drop can end just beside its corner.
        const auto reached = [&](const Box& box, auto&& from) {
            const Pixels area = box.Area();
            // One pixel is added on all sides, so contact at a corner counts here, unlike in
            // Touch. The predicate then demands that the segment also extends past the given edge,
            // so a line lying wholly inside the box does not pass.
            const Pixels around{area.x1 - 1, area.y1 - 1, area.x2 + 1, area.y2 + 1};
            return std::any_of(shown.begin(), shown.end(), [&](const Pixels& s) {
                return !s.Empty() && Overlap(s.x1, s.x2, around.x1, around.x2) &&
                       Overlap(s.y1, s.y2, around.y1, around.y2) && from(s, area);
            });
        };
        // For a parent covering rows 10..29, a vertical segment that starts at row 30 in its
        // columns touches the widened area and ends below 29, so it passes.
        if (!reached(p, [](const Pixels& s, const Pixels& a) { return s.y2 > a.y2; })) {
            faults << name + QStringLiteral(": nothing leaves the parent's bottom edge");
        }
        for (int m : members) {
            const Box& child = boxes[static_cast<size_t>(m)];
            if (m == parent || !child.visible) {
                continue;
            }
            // For a child covering rows 40..59, a segment over rows 30..39 meets the widened edge
            // at 39 and begins above 40.
            if (!reached(child, [](const Pixels& s, const Pixels& a) { return s.y1 < a.y1; })) {
                faults << name + QStringLiteral(": nothing reaches the top of %1").arg(child.code);
            }
        }
        // Just the parent's side boxes are checked; those of a child are left to the group in
        // which that child is the parent.
        for (int sideIndex : p.sides) {
            const Box& side = boxes[static_cast<size_t>(sideIndex)];
            if (!side.visible) {
                continue;
            }
            if (!reached(side, [](const Pixels& s, const Pixels& a) { return s.x1 < a.x1; })) {
                faults << name + QStringLiteral(": nothing reaches the side box %1").arg(side.code);
            }
        }
    }

    for (const Foreign& f : foreign) {
        // The whole joined key must match, so order and geometry both count. An owner with no
        // recorded blocks, for instance because its own group was skipped, yields an empty set and
        // is reported.
        if (!ownSideBlocks.value(f.owner).contains(f.key)) {
            faults << QStringLiteral(
                          "group %1: the side connector of %2 is not laid by its own group")
                          .arg(f.group)
                          .arg(boxes[static_cast<size_t>(f.owner)].code);
        }
    }
    return faults;
}

} // namespace velorin::connector_joins
