/*
 * Checks the value types that describe an org chart box and the feed that holds one description
 * per node. The cases build upwards: a font's value, the content whose line template follows its
 * font, a whole description copied from another, then nodes added to the feed from a reused
 * scratch description. Much of the checking is about independence, so a test often changes or
 * destroys one object and then reads the other. Each test builds its own objects and shares no
 * state with the rest, so their order does not matter.
 */
#include "support/testenv.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_data_info.h>

#include <QApplication>
#include <QtTest>

#include <stdexcept>
#include <thread>

using namespace velorin;

// Qt Test runs every private slot as a test, and a failed QVERIFY or QCOMPARE returns from the
// slot at once, skipping the checks after it.
class TestDataModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newDescriptionDefaults() {
        const TOrgBaseDataInfo info;
        QVERIFY(info.GetCode().isEmpty());
        QVERIFY(!info.SideBox());
        const TOrgContentInfo& c = info.ContentInfo();
        QCOMPARE(c.Font.Name(), QStringLiteral("Arial"));
        QCOMPARE(c.Font.Size(), 8);
        QCOMPARE(int(c.Alignment()), 1);
        QCOMPARE(c.MinWidthChars, 0);
        QCOMPARE(c.MaxWidthChars, 0);
        QCOMPARE(c.MinLines, 0);
        QCOMPARE(c.MaxLines, 0);
        QCOMPARE(c.Items.LineCount(), 0);
        const TOrgBoxInfo& b = info.BoxInfo();
        QVERIFY(b.Visible);
        QCOMPARE(b.HeaderHeight, 6);
        QCOMPARE(b.HeaderColor, TColor(0x00AE521E));
        QCOMPARE(b.BodyColor, TColor(0x00ECECEC));
        QCOMPARE(b.FrameColor, TColor(0x00B8B8B8));
    }

    // The height is the negated size in pixels, points * pixels per inch / 72, rounded to nearest:
    // 8 * 96 / 72 = 10.67 gives -11, and 8 * 600 / 72 = 66.67 gives -67.
    void fontHeightFollowsSizeAndResolution() {
        FontValue f;
        f.SetSize(9);
        QCOMPARE(f.Height(), -12); // 9 points at 96 pixels per inch
        f.SetSize(8);
        QCOMPARE(f.Height(), -11);
        QCOMPARE(f.Size(), 8);
        f.SetPixelsPerInch(600);
        QCOMPARE(f.Height(), -11); // the height stays until the size is set again
        f.SetSize(8);
        QCOMPARE(f.Height(), -67);
    }

    // Fonts of equal value share it; changing one, or letting the last
    // holder of a value go, in one thread leaves every other font as it was.
    void fontsSharingAValueStayIndependent() {
        // Sizes cycle through 8 to 14, and the seeds 0 and 3 keep the two threads on different
        // sizes at the same step: at i = 0 one sets 8, the other 11. The base must stay at 9 and
        // not bold throughout, whatever its copies do.
        const auto work = [](int seed, bool* ok) {
            FontValue base;
            base.SetSize(9);
            for (int i = 0; i < 20000; ++i) {
                FontValue copy(base);
                copy.SetSize(8 + (i + seed) % 7);
                copy.SetBold(i % 2 == 0);
                FontValue other;
                other = copy;
                if (other.Size() != 8 + (i + seed) % 7 || other.Bold() != (i % 2 == 0) ||
                    base.Size() != 9 || base.Bold()) {
                    *ok = false;
                    return;
                }
            }
        };
        // Each thread writes only its own flag, and the flags are read after both joins, so they
        // need no lock.
        bool firstOk = true;
        bool secondOk = true;
        std::thread first(work, 0, &firstOk);
        std::thread second(work, 3, &secondOk);
        // Both joins come before the checks: a failing QVERIFY returns from the test, and
        // destroying a std::thread that is still joinable ends the program.
        first.join();
        second.join();
        QVERIFY(firstOk);
        QVERIFY(secondOk);

        FontValue a;
        FontValue b(a);
        QVERIFY(a.SameAs(b));
        b.SetItalic(true);
        QVERIFY(!a.Italic());
        QVERIFY(!a.SameAs(b));
        // Undoing the change makes the fonts equal again, so SameAs depends on the present value
        // and not on whether the two ever parted.
        b.SetItalic(false);
        QVERIFY(a.SameAs(b));
    }

    // A change handler belongs to the font it was given to: copies and fonts
    // made later where a freed one stood do not call it, a handler may
    // change its own font, and a font with a handler still shares its value.
    void changeHandlerBelongsToItsFont() {
        int calls = 0;
        FontValue a;
        a.SetOnChange([&calls] { ++calls; });
        a.SetBold(true);
        QCOMPARE(calls, 1);
        FontValue b(a);
        QVERIFY(b.SameAs(a));
        QCOMPARE(b.Bold(), true);
        b.SetBold(false);
        b = a;
        QCOMPARE(calls, 1);
        // b was just assigned from a, so the values are already equal here: assignment notifies
        // even when nothing changes.
        a = b; // assigning notifies the font assigned to
        QCOMPARE(calls, 2);
        a.SetPixelsPerInch(300); // keeps the height, without a notification
        QCOMPARE(calls, 2);

        for (int i = 0; i < 100; ++i) {
            {
                FontValue gone;
                // The step of 1000 makes a stray call from a freed font stand out from the
                // ordinary count of 2. This font is never changed, so its handler should not run
                // at all.
                gone.SetOnChange([&calls] { calls += 1000; });
            }
            FontValue later;
            later.SetItalic(true);
        }
        QCOMPARE(calls, 2);

        FontValue clamped;
        // SetSize inside the handler notifies again; the second call sees 10, fails the test for
        // more than 10 and so ends the recursion. The handler holds a reference to the font, so it
        // must not outlive it.
        clamped.SetOnChange([&clamped] {
            if (clamped.Size() > 10) {
                clamped.SetSize(10);
            }
        });
        clamped.SetSize(14);
        QCOMPARE(clamped.Size(), 10);

        // An empty function removes the handler, so the size change below leaves the count at 2.
        a.SetOnChange({});
        a.SetSize(3);
        QCOMPARE(calls, 2);
    }

    void lineTemplateFollowsContentFont() {
        TOrgContentInfo content;
        content.Font.SetSize(9);
        TItemStyle* first = content.Items.AddLine(QStringLiteral("one"));
        QCOMPARE(first->Font.Size(), 9);
        QCOMPARE(int(first->Alignment), 1);
        content.Font.SetSize(12);
        content.Font.SetBold(true);
        QCOMPARE(first->Font.Size(), 9); // existing lines keep their font
        QVERIFY(!first->Font.Bold());
        content.SetAlignment(2);
        TItemStyle* second = content.Items.AddLine(QStringLiteral("two"));
        QCOMPARE(second->Font.Size(), 12);
        QVERIFY(second->Font.Bold());
        QCOMPARE(int(second->Alignment), 2);
        // Assigning a whole font also reaches the template.
        FontValue other;
        other.SetName(QStringLiteral("굴림"));
        content.Font.Assign(other);
        QCOMPARE(content.Items.AddLine(QString())->Font.Name(), QStringLiteral("굴림"));
    }

    void copyReplacesLinesAndSharesNothing() {
        TOrgBaseDataInfo source;
        source.SetCode(QStringLiteral("A0001"));
        source.SetSideBox(true);
        source.ContentInfo().Font.SetSize(9);
        source.ContentInfo().Items.AddLine(QStringLiteral("Sales"))->Font.SetBold(true);
        source.ContentInfo().Items.AddLine(QStringLiteral(" "));
        source.ContentInfo().MinWidthChars = 12;
        source.ContentInfo().MaxWidthChars = 20;
        source.ContentInfo().MinLines = 6;
        source.ContentInfo().MaxLines = 7;
        source.BoxInfo().HeaderHeight = 9;
        source.BoxInfo().Visible = false;

        // Three old lines against two in the source: a count of 2 after the copy shows
        // replacement, where appending would give 5.
        TOrgBaseDataInfo destination;
        destination.ContentInfo().Items.AddLine(QStringLiteral("old 1"));
        destination.ContentInfo().Items.AddLine(QStringLiteral("old 2"));
        destination.ContentInfo().Items.AddLine(QStringLiteral("old 3"));
        CopyDataInfo(source, destination);

        QCOMPARE(destination.GetCode(), QStringLiteral("A0001"));
        QVERIFY(destination.SideBox());
        QCOMPARE(destination.ContentInfo().Items.LineCount(), 2);
        QCOMPARE(destination.ContentInfo().Items.LineText(0), QStringLiteral("Sales"));
        QVERIFY(destination.ContentInfo().Items.Line(0)->Font.Bold());
        QCOMPARE(destination.ContentInfo().Font.Size(), 9);
        QCOMPARE(destination.ContentInfo().MinWidthChars, 12);
        QCOMPARE(destination.ContentInfo().MaxWidthChars, 20);
        QCOMPARE(destination.ContentInfo().MinLines, 6);
        QCOMPARE(destination.ContentInfo().MaxLines, 7);
        QCOMPARE(destination.BoxInfo().HeaderHeight, 9);
        QVERIFY(!destination.BoxInfo().Visible);

        // The source is edited only after the copy, so shared lines or fonts would show up in the
        // destination. Its first line keeps size 9, taken from the content font when the line was
        // added.
        source.ContentInfo().Items.Line(0)->Text = QStringLiteral("changed");
        source.ContentInfo().Items.Line(0)->Font.SetSize(20);
        source.ContentInfo().Font.SetSize(30);
        QCOMPARE(destination.ContentInfo().Items.LineText(0), QStringLiteral("Sales"));
        QCOMPARE(destination.ContentInfo().Items.Line(0)->Font.Size(), 9);
        // The destination's template still follows its own font.
        destination.ContentInfo().Font.SetSize(11);
        QCOMPARE(destination.ContentInfo().Items.AddLine(QString())->Font.Size(), 11);
    }

    void lineIndexOutsideTheListThrows() {
        TOrgItemList items;
        items.AddLine(QStringLiteral("x"));
        // With one line only index 0 is valid, so this tries the first index past the end and the
        // next a negative one.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, items.Line(1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, items.LineText(-1));
    }

    void feedCopiesDescriptionsAndMarksTheRoot() {
        TDataControl feed;
        QVERIFY(feed.ShowAll);
        QCOMPARE(feed.NodeCount(), 0);
        // With ShowAll off, only the node whose code equals the root code stays visible. Both
        // settings are made before the nodes here; the next test sets the root code afterwards.
        feed.ShowAll = false;
        feed.SetRootCode(QStringLiteral("A0000"));
        TOrgBaseDataInfo scratch;
        scratch.ContentInfo().Items.AddLine(QStringLiteral("Board"));
        feed.AddNode(QStringLiteral("A0000"), QStringLiteral("Board"), 1, QString(), QString(),
                     &scratch);
        feed.AddNode(QStringLiteral("a0000"), QStringLiteral("Lower"), 2, QStringLiteral("A0000"),
                     QString(), &scratch);
        // Editing the scratch after both calls shows that the feed kept copies, not the pointer it
        // was given.
        scratch.ContentInfo().Items.Line(0)->Text = QStringLiteral("changed");

        QCOMPARE(feed.NodeCount(), 2);
        const TOrgDataInfo root = feed.GetNode(0);
        QCOMPARE(root.Code, QStringLiteral("A0000"));
        QCOMPARE(root.Level, 1.0);
        QVERIFY(root.DataInfo->BoxInfo().Visible);
        QCOMPARE(root.DataInfo->ContentInfo().Items.LineText(0), QStringLiteral("Board"));
        const TOrgDataInfo lower = feed.GetNode(1);
        QVERIFY(!lower.DataInfo->BoxInfo().Visible); // case-sensitive root match
        QCOMPARE(lower.HighCode, QStringLiteral("A0000"));
        QVERIFY(root.DataInfo != lower.DataInfo);
    }

    void setRootCodeAfterAddingMarksOnlyTheFirstMatch() {
        TDataControl feed;
        feed.ShowAll = false;
        TOrgBaseDataInfo scratch;
        // The duplicate code sits at indexes 1 and 2, and only index 1 may become visible. A new
        // description starts visible, so the hidden ones were switched off by the feed.
        for (const char* code : {"B1", "A0000", "A0000", "C1"}) {
            feed.AddNode(QString::fromLatin1(code), QString(), 1, QString(), QString(), &scratch);
        }
        feed.SetRootCode(QStringLiteral("A0000"));
        QVERIFY(!feed.GetNode(0).DataInfo->BoxInfo().Visible);
        QVERIFY(feed.GetNode(1).DataInfo->BoxInfo().Visible);
        QVERIFY(!feed.GetNode(2).DataInfo->BoxInfo().Visible);
        QVERIFY(!feed.GetNode(3).DataInfo->BoxInfo().Visible);
    }

    void descriptionsOutliveDroppedNodes() {
        TDataControl feed;
        TOrgBaseDataInfo scratch;
        for (const char* line : {"first", "second"}) {
            // Without this the scratch would gather lines, and the second description would also
            // begin with "first".
            scratch.ContentInfo().Items.ClearLines();
            scratch.ContentInfo().Items.AddLine(QString::fromLatin1(line));
            feed.AddNode(QString::fromLatin1(line), QString(), 1, QString(), QString(), &scratch);
        }
        feed.DropNodes();
        QCOMPARE(feed.NodeCount(), 0);
        // Descriptions are indexed by the order in which nodes were added, even after the nodes
        // are dropped. Taking one passes ownership to the caller and leaves its slot empty, so the
        // other indexes do not shift: a repeated take gives null, while index 2, past the two
        // added, throws.
        const std::unique_ptr<TOrgBaseDataInfo> second = feed.TakeDescription(1);
        QVERIFY(second);
        QCOMPARE(second->ContentInfo().Items.LineText(0), QStringLiteral("second"));
        QVERIFY(!feed.TakeDescription(1)); // handed over once only
        QVERIFY(feed.TakeDescription(0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, feed.TakeDescription(2));
    }

    void callerErrorsRaise() {
        TDataControl feed;
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            feed.AddNode(QStringLiteral("X"), QString(), 1, QString(), QString(), nullptr));
        // The null description is refused without leaving a half-added node behind.
        QCOMPARE(feed.NodeCount(), 0);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, feed.GetNode(0));
    }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same file.
VELORIN_TEST_MAIN(TestDataModel)
#include "test_data_model.moc"
