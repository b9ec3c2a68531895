/*
 * Checks how an ElementLayer paints, finds and forgets its elements, using a Probe that counts its
 * paints. Elements join the layer when constructed, and that order decides both the painting order
 * and which one a point query returns. The tests move, hide, resize and free elements, then
 * compare ElementAt, PaintElements and the update requests with the places the elements ended up
 * in. Either side may be freed first, and neither may keep a pointer to the other.
 */
#include "support/testenv.h"
#include <velorin/platform/element.h>
#include <velorin/platform/element_layer.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace velorin;

namespace {

// An element that fills its rectangle and records what reaches it.
class Probe : public Element {
public:
    // The base constructor attaches the probe to the layer; SetBounds then gives it its place.
    Probe(ElementLayer* layer, QRect r, TColor color) : Element(layer), color_(color) {
        SetBounds(r.x(), r.y(), r.width(), r.height());
    }
    // Coordinates are relative to the element's own top left corner, so the fill sticks out by 5
    // pixels on all four sides.
    void Paint(Canvas& canvas) override {
        ++paints;
        canvas.SetBrushColor(color_);
        // Deliberately larger than the element: the layer clips it.
        canvas.FillRect(-5, -5, Width() + 5, Height() + 5);
    }
    void MousePress(const ElementMouse& m) override { presses << m.pos; }
    void MouseRelease(const ElementMouse& m) override { releases << m.button; }
    int paints = 0;
    QList<QPoint> presses;
    QList<Qt::MouseButton> releases;

private:
    TColor color_;
};

constexpr TColor kRed = PackRgb(255, 0, 0);
constexpr TColor kBlue = PackRgb(0, 0, 255);

} // namespace

class TestElementLayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paintsInCreationOrderClippedToEachElement() {
        ElementLayer layer;
        // Covers 10 to 29 both ways, while the next one covers 20 to 39. The two overlap at (25,
        // 25), where the order shows; (9, 9) and (40, 40) lie just outside.
        Probe under(&layer, QRect(10, 10, 20, 20), kRed);
        Probe over(&layer, QRect(20, 20, 20, 20), kBlue);
        Probe hidden(&layer, QRect(50, 50, 5, 5), kRed);
        hidden.SetVisible(false);
        QImage img(80, 80, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            layer.PaintElements(p, img.rect());
        }
        QCOMPARE(img.pixelColor(15, 15), ToQColor(kRed));
        QCOMPARE(img.pixelColor(25, 25), ToQColor(kBlue)); // later element on top
        QCOMPARE(img.pixelColor(9, 9), QColor(Qt::white)); // clipped to its rectangle
        QCOMPARE(img.pixelColor(40, 40), QColor(Qt::white));
        QCOMPARE(img.pixelColor(52, 52), QColor(Qt::white));
        QCOMPARE(hidden.paints, 0);
    }

    void paintsOnlyWhatMeetsTheExposedArea() {
        ElementLayer layer;
        Probe a(&layer, QRect(0, 0, 10, 10), kRed);
        Probe b(&layer, QRect(100, 100, 10, 10), kRed);
        QImage img(200, 200, QImage::Format_RGB32);
        QPainter p(&img);
        // The area spans 95 to 114, which meets b at 100 to 109 but not a at 0 to 9. The image is
        // left unfilled because only the paint counts are read.
        layer.PaintElements(p, QRect(95, 95, 20, 20));
        QCOMPARE(a.paints, 0);
        QCOMPARE(b.paints, 1);
    }

    void elementAtFindsTheTopmostVisible() {
        ElementLayer layer;
        Probe under(&layer, QRect(0, 0, 50, 50), kRed);
        Probe over(&layer, QRect(10, 10, 10, 10), kBlue);
        QCOMPARE(layer.ElementAt(QPoint(15, 15)), &over);
        over.SetVisible(false);
        QCOMPARE(layer.ElementAt(QPoint(15, 15)), &under);
        // A 50 pixel wide element at 0 covers 0 to 49.
        QCOMPARE(layer.ElementAt(QPoint(50, 50)), nullptr); // right/bottom edges are outside
    }

    void repaintRequestsCoverOldAndNewPlaces() {
        ElementLayer layer;
        QList<QRect> requests;
        layer.SetUpdateHandler([&](const QRect& r) { requests << r; });
        Probe e(&layer, QRect(0, 0, 10, 10), kRed);
        // Drops whatever was requested while the probe was built, so that the checks see the move
        // alone.
        requests.clear();
        e.SetLeft(30);
        // The old place has to be repainted as well, or the element would stay visible where it
        // was.
        QVERIFY(requests.contains(QRect(0, 0, 10, 10)));
        QVERIFY(requests.contains(QRect(30, 0, 10, 10)));
        requests.clear();
        e.SetLeft(30); // no change, no request
        QVERIFY(requests.isEmpty());
        // While updates are suspended, even a real move must not reach the handler.
        layer.SetUpdatesSuspended(true);
        e.SetTop(40);
        QVERIFY(requests.isEmpty());
    }

    void freedElementsLeaveTheLayerAndItsCapture() {
        ElementLayer layer;
        // On the heap so that it can be freed in the middle of the test, while `keep` lives on to
        // show that the other elements are unaffected.
        auto* e = new Probe(&layer, QRect(0, 0, 10, 10), kRed);
        Probe keep(&layer, QRect(20, 0, 10, 10), kRed);
        layer.SetCaptured(e);
        QCOMPARE(layer.ElementCount(), 2);
        delete e;
        QCOMPARE(layer.ElementCount(), 1);
        // A capture left in place would be a dangling pointer.
        QCOMPARE(layer.Captured(), nullptr);
        QCOMPARE(layer.ElementAt(QPoint(5, 5)), nullptr);
        QCOMPARE(layer.Elements(), std::vector<Element*>{&keep});
    }

    void layerFreedFirstDetachesItsElements() {
        // Held by a pointer so that the layer can go before the element, the reverse of the usual
        // order of destruction.
        auto layer = std::make_unique<ElementLayer>();
        Probe e(layer.get(), QRect(0, 0, 10, 10), kRed);
        layer.reset();
        QCOMPARE(e.Parent(), nullptr);
        e.SetLeft(5); // must not touch the freed layer
    }

    void movedAndHugeElementsAreFoundWhereTheyAre() {
        ElementLayer layer;
        Probe small(&layer, QRect(0, 0, 10, 10), kRed);
        // Covers x from -5000000 to 4999999 in rows 40 to 43. The queries at x = 4000000 and x =
        // -4000000 check that an element this wide is found far from the origin on both sides.
        Probe huge(&layer, QRect(-5000000, 40, 10000000, 4), kBlue);
        small.SetBounds(100000, -5000, 10, 10);
        // The place `small` had before its move must be empty now.
        QCOMPARE(layer.ElementAt(QPoint(5, 5)), nullptr);
        QCOMPARE(layer.ElementAt(QPoint(100005, -4995)), &small);
        QCOMPARE(layer.ElementAt(QPoint(4000000, 41)), &huge);
        QCOMPARE(layer.ElementAt(QPoint(-4000000, 43)), &huge);
        huge.SetBounds(0, 0, 0, 0); // an empty rectangle is nowhere
        QCOMPARE(layer.ElementAt(QPoint(0, 0)), nullptr);
        huge.SetBounds(100000, -5000, 20, 20); // over `small`, created later: on top
        QCOMPARE(layer.ElementAt(QPoint(100005, -4995)), &huge);
        QImage img(30, 30, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            // Maps layer point (100000, -5000) to the image's origin, so image pixel (5, 5) shows
            // layer point (100005, -4995), where both elements lie.
            p.translate(-100000, 5000);
            layer.PaintElements(p, QRect(100000, -5000, 30, 30));
        }
        QCOMPARE(img.pixelColor(5, 5), ToQColor(kBlue));
        // `small` is painted although `huge` covers it completely: being hidden behind another
        // element does not skip a paint.
        QCOMPARE(small.paints, 1);
    }

    // Elements that move, come and go while the index is deferred are found
    // where they are, during the deferral and after it, and freed ones are
    // never found.
    void deferredIndexFindsElementsWhereTheyEndUp() {
        ElementLayer layer;
        Probe stays(&layer, QRect(0, 0, 10, 10), kRed);
        auto leaves = std::make_unique<Probe>(&layer, QRect(300, 0, 10, 10), kRed);
        Probe moves(&layer, QRect(600, 0, 10, 10), kBlue);
        // Declared outside the blocks so that the element created during the deferral outlives it,
        // and after the layer so that it is destroyed before the layer.
        std::unique_ptr<Probe> comes;
        {
            // Deferrals nest: the inner one ends first and must not end the outer one, which holds
            // until its own block closes.
            const ElementLayer::DeferredIndex outer(layer);
            {
                const ElementLayer::DeferredIndex inner(layer);
                moves.SetBounds(5000, 5000, 10, 10);
                // Freed while the index is deferred; the later queries at (305, 5) must give null
                // and not the freed pointer.
                leaves.reset();
                comes = std::make_unique<Probe>(&layer, QRect(-900, -900, 10, 10), kBlue);
                QCOMPARE(layer.ElementAt(QPoint(5005, 5005)), &moves);
            }
            // Still deferred: the outer deferral holds.
            moves.SetBounds(7000, 7000, 10, 10);
            QCOMPARE(layer.ElementAt(QPoint(7005, 7005)), &moves);
            QCOMPARE(layer.ElementAt(QPoint(305, 5)), nullptr);
        }
        // Both deferrals have ended. The queries cover an element that stayed, the place of the
        // freed one, the old and final places of the moved one, and the one created meanwhile.
        QCOMPARE(layer.ElementAt(QPoint(5, 5)), &stays);
        QCOMPARE(layer.ElementAt(QPoint(305, 5)), nullptr);
        QCOMPARE(layer.ElementAt(QPoint(605, 5)), nullptr);
        QCOMPARE(layer.ElementAt(QPoint(7005, 7005)), &moves);
        QCOMPARE(layer.ElementAt(QPoint(-895, -895)), comes.get());
        // The rebuilt index keeps following moves, and freed elements leave it.
        moves.SetBounds(20, 20, 10, 10);
        QCOMPARE(layer.ElementAt(QPoint(7005, 7005)), nullptr);
        QCOMPARE(layer.ElementAt(QPoint(25, 25)), &moves);
        comes.reset();
        QCOMPARE(layer.ElementAt(QPoint(-895, -895)), nullptr);
        // A query wider than every filled cell finds the same elements.
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            // The area spans -100000 to 99999 both ways and holds both remaining elements. Each
            // must be painted exactly once, however the wide query collects them.
            layer.PaintElements(p, QRect(-100000, -100000, 200000, 200000));
        }
        QCOMPARE(stays.paints, 1);
        QCOMPARE(moves.paints, 1);
    }

    void manyElementsFreedInAnyOrderKeepCreationOrder() {
        ElementLayer layer;
        std::vector<std::unique_ptr<Probe>> all;
        // One pixel wide each and side by side, so x = i belongs to element i alone.
        for (int i = 0; i < 300; ++i) {
            all.push_back(std::make_unique<Probe>(&layer, QRect(i, 0, 1, 1), kRed));
        }
        // Frees the even indexes, which leaves gaps all through the layer's order; the 150 odd
        // ones survive.
        for (int i = 0; i < 300; i += 2) {
            all[static_cast<size_t>(i)].reset();
        }
        const std::vector<Element*> live = layer.Elements();
        QCOMPARE(int(live.size()), 150);
        for (size_t i = 0; i < live.size(); ++i) {
            // Survivor i is the element created at 2 * i + 1: the first is 1 and the last, i =
            // 149, is 299.
            QCOMPARE(live[i], static_cast<Element*>(all[2 * i + 1].get()));
        }
        // Index 3 is odd and so still alive, and point queries must find it after all the removals
        // around it.
        QCOMPARE(layer.ElementAt(QPoint(3, 0)), all[3].get());
    }
};

VELORIN_TEST_MAIN(TestElementLayer)
#include "test_element_layer.moc"
