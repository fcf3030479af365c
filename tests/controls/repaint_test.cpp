// A property setter asks for a repaint only when the value changes, and a numeric value
// that is not a number never escapes from a real repaint.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/Seven.h"
#include "controls/dmatrix.h"

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Counting starts here, so paints delivered earlier are left out. Qt drops the filter when the
    // counter is destroyed, so the counter may go before the widget does.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    // Returning false passes the event on, so the widget still paints as usual while it is being
    // counted.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

// Shows the widget, lets it settle, applies the change and reports whether it repainted.
template <class Widget>
bool repaintsOn(Widget& w, const std::function<void(Widget&)>& change) {
    // The first show causes a paint of its own. It has to be delivered before the counter is
    // attached, or every change would seem to repaint.
    w.show();
    QApplication::processEvents();
    PaintCounter counter(&w);
    change(w);
    // A requested repaint waits in the event queue, so the count is read only after the queue has
    // been worked off.
    QApplication::processEvents();
    return counter.count > 0;
}

// Each setter with the value the control holds, and with another one.
template <class Widget>
struct Setter {
    const char* name;
    // Both run on a newly built control, so same has to name the default: a default changed in the
    // control must be changed in the tables below too.
    std::function<void(Widget&)> same, changed;
};

template <class Widget>
void expectRepaintOnlyOnChange(const std::vector<Setter<Widget>>& setters) {
    // Each half gets its own control, so no setter sees a value left by another one.
    for (const Setter<Widget>& s : setters) {
        Widget unchanged;
        EXPECT_FALSE(repaintsOn<Widget>(unchanged, s.same)) << s.name << " set to what it holds";
        Widget changed;
        EXPECT_TRUE(repaintsOn<Widget>(changed, s.changed)) << s.name << " changed";
    }
    // The control run for the two checks above: if a settled widget repainted by itself, an
    // expected repaint would prove nothing about its setter.
    Widget idle;
    EXPECT_FALSE(repaintsOn<Widget>(idle, [](Widget&) {})) << "no change, no repaint";
}

TEST(Repaint, DotMatrixRepaintsOnlyWhenAPropertyChanges) {
    using D = TDotMatrix5x7;
    // TDotMode(7) stands in the same column because a value outside the enumeration is ignored,
    // leaving the mode as it was.
    expectRepaintOnlyOnChange<D>({
        {"Value", [](D& d) { d.setValue("0"); }, [](D& d) { d.setValue("1"); }},
        {"Thickness", [](D& d) { d.setThickness(4); }, [](D& d) { d.setThickness(3); }},
        {"DotMode", [](D& d) { d.setDotMode(dmRectangle); }, [](D& d) { d.setDotMode(dmCircle); }},
        {"DotMode outside its set", [](D& d) { d.setDotMode(TDotMode(7)); },
         [](D& d) { d.setDotMode(dmCircle); }},
        {"HorzSpace", [](D& d) { d.setHorzSpace(4); }, [](D& d) { d.setHorzSpace(2); }},
        {"VertSpace", [](D& d) { d.setVertSpace(2); }, [](D& d) { d.setVertSpace(4); }},
        {"NumberOfDigits", [](D& d) { d.setNumberOfDigits(12); },
         [](D& d) { d.setNumberOfDigits(20); }},
        {"Color", [](D& d) { d.setColor(clBlack); }, [](D& d) { d.setColor(clGray); }},
        {"OnColor", [](D& d) { d.setOnColor(clRed); }, [](D& d) { d.setOnColor(clLime); }},
        {"OffColor", [](D& d) { d.setOffColor(clDarkGray); }, [](D& d) { d.setOffColor(0); }},
        {"Alignment", [](D& d) { d.setAlignment(taLeftJustify); },
         [](D& d) { d.setAlignment(taCenter); }},
    });
}

TEST(Repaint, SevenSegmentRepaintsOnlyWhenAPropertyChanges) {
    using S = TSevenSegment;
    // Value is compared as text: "0" to "0.0" is the same number but still counts as a change and
    // repaints.
    expectRepaintOnlyOnChange<S>({
        {"Value", [](S& s) { s.setValue("0"); }, [](S& s) { s.setValue("0.0"); }},
        {"Thickness", [](S& s) { s.setThickness(5); }, [](S& s) { s.setThickness(4); }},
        {"Space", [](S& s) { s.setSpace(2); }, [](S& s) { s.setSpace(3); }},
        {"HorzSpace", [](S& s) { s.setHorzSpace(8); }, [](S& s) { s.setHorzSpace(6); }},
        {"VertSpace", [](S& s) { s.setVertSpace(6); }, [](S& s) { s.setVertSpace(4); }},
        {"Color", [](S& s) { s.setColor(clBlack); }, [](S& s) { s.setColor(clWhite); }},
        {"OnColor", [](S& s) { s.setOnColor(clRed); }, [](S& s) { s.setOnColor(clYellow); }},
        {"OffColor", [](S& s) { s.setOffColor(clDarkGray); }, [](S& s) { s.setOffColor(0); }},
        {"NumberOfDigits", [](S& s) { s.setNumberOfDigits(6); },
         [](S& s) { s.setNumberOfDigits(4); }},
        {"NumberOfDecimals", [](S& s) { s.setNumberOfDecimals(0); },
         [](S& s) { s.setNumberOfDecimals(2); }},
        {"ShowDecimalPoint", [](S& s) { s.setShowDecimalPoint(true); },
         [](S& s) { s.setShowDecimalPoint(false); }},
        {"ShowPlusMinus", [](S& s) { s.setShowPlusMinus(false); },
         [](S& s) { s.setShowPlusMinus(true); }},
        {"LeadingZeros", [](S& s) { s.setLeadingZeros(false); },
         [](S& s) { s.setLeadingZeros(true); }},
        {"ValueType", [](S& s) { s.setValueType(ssNumeric); },
         [](S& s) { s.setValueType(ssAlphaNumeric); }},
    });
}

// A value held to its range that lands on the value already held is no change either.
TEST(Repaint, HeldValueEqualToTheCurrentOneIsNoChange) {
    // The setup puts both properties at an end of their range. Then -5 digits is held to 1 and
    // kMaxLedPixels + 1 to kMaxLedPixels, both already stored, and TValueType(2) is ignored.
    TSevenSegment s;
    s.setNumberOfDigits(1);
    s.setThickness(kMaxLedPixels);
    EXPECT_FALSE(repaintsOn<TSevenSegment>(s, [](TSevenSegment& s) {
        s.setNumberOfDigits(-5);
        s.setThickness(kMaxLedPixels + 1);
        s.setValueType(TValueType(2));
    }));
}

// The start screen's tick writes its four menu texts again and again: after the first
// write nothing is repainted.
TEST(Repaint, SameTextsEveryTickRepaintOnce) {
    TDotMatrix5x7 lines[4];
    for (TDotMatrix5x7& line : lines) line.show();
    QApplication::processEvents();
    // A QObject can be neither copied nor moved, so the vector holds pointers to the counters.
    std::vector<std::unique_ptr<PaintCounter>> counters;
    for (TDotMatrix5x7& line : lines) counters.push_back(std::make_unique<PaintCounter>(&line));
    // The first tick changes both text and colour, yet one paint covers the two because the events
    // run only after both setters. The other nine ticks set what is already held, which leaves
    // each count at 1.
    for (int tick = 0; tick < 10; ++tick) {
        for (TDotMatrix5x7& line : lines) {
            line.setValue("Connect: press OK");
            line.setOnColor(clLime);
        }
        QApplication::processEvents();
    }
    for (const auto& c : counters) EXPECT_EQ(c->count, 1);
}

TEST(Repaint, NotANumberKeepsWhatTheScreenShowed) {
    std::vector<std::string> reports;
    // The handler is set for all seven-segment displays at once, not for this one, and it writes
    // into the local vector, so it must not stay in place after the test.
    setSevenSegmentErrorReport([&](const std::string& m) { reports.push_back(m); });
    TSevenSegment s;
    s.setValue("8");
    s.show();
    QApplication::processEvents();
    // Reads the pixels from the screen instead of calling render(), so the picture is one that
    // came through a real paint event.
    const auto screenShot = [&] {
        return QApplication::primaryScreen()->grabWindow(s.winId()).toImage();
    };
    const QImage before = screenShot();
    ASSERT_FALSE(before.isNull());
    // Without a lit pixel here, two blank pictures would compare equal below and the test would
    // pass having shown nothing.
    EXPECT_EQ(before.pixelColor(before.width() - 10, before.height() / 2), QColor(Qt::red))
        << "the 8 is on the screen";
    s.setValue("abc");
    QApplication::processEvents();  // a real repaint: must not throw or crash
    EXPECT_EQ(screenShot(), before);
    setSevenSegmentErrorReport([](const std::string&) {});
    // front() on an empty vector is undefined, so this has to stop the test first. Only the first
    // report is compared, since the number of repaints is not fixed.
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), "'abc' is not a valid floating point value");
}

// Sends a release of the button at the point and returns how often clicked() came.
template <class Widget>
int clicksOnRelease(Widget& w, Qt::MouseButton button, QPointF at) {
    int clicks = 0;
    // The connection lasts as long as the widget and refers to the local counter, so the widget
    // must not emit clicked() after this function returns.
    QObject::connect(&w, &Widget::clicked, [&] { ++clicks; });
    // The released button is the event's button, while the set of buttons still held is empty, as
    // in a real release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), button, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers at once, without the event queue, so the count is final on return and the
    // widget need not be shown.
    QApplication::sendEvent(&w, &release);
    return clicks;
}

TEST(Repaint, LeftReleaseOverTheControlIsAClick) {
    const struct {
        Qt::MouseButton button;
        QPointF at;
        int clicks;
    } cases[] = {
        {Qt::LeftButton, {5, 5}, 1},
        {Qt::RightButton, {5, 5}, 0},
        {Qt::LeftButton, {-5, 5}, 0},  // released after leaving the control
    };
    // New controls for each case keep one connection per widget, so a click is counted once.
    for (const auto& c : cases) {
        TDotMatrix5x7 d;
        TSevenSegment s;
        EXPECT_EQ(clicksOnRelease(d, c.button, c.at), c.clicks) << c.button;
        EXPECT_EQ(clicksOnRelease(s, c.button, c.at), c.clicks) << c.button;
    }
}

}  // namespace
