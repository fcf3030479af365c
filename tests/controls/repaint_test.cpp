// Every property setter asks for a repaint, even when the value does not change, and a
// numeric value that is not a number never escapes from a real repaint.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <functional>
#include <string>
#include <vector>

#include "controls/Seven.h"
#include "controls/dmatrix.h"

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

// Shows the widget, lets it settle, applies the change and reports whether it repainted.
template <class Widget>
bool repaintsOn(Widget& w, const std::function<void(Widget&)>& change) {
    w.show();
    QApplication::processEvents();
    PaintCounter counter(&w);
    change(w);
    QApplication::processEvents();
    return counter.count > 0;
}

TEST(Repaint, DotMatrixSettersRepaintEvenWhenUnchanged) {
    using D = TDotMatrix5x7;
    const std::vector<std::pair<const char*, std::function<void(D&)>>> setters = {
        {"Value", [](D& d) { d.setValue(d.Value()); }},
        {"Thickness", [](D& d) { d.setThickness(d.Thickness()); }},
        {"DotMode", [](D& d) { d.setDotMode(d.DotMode()); }},
        {"HorzSpace", [](D& d) { d.setHorzSpace(d.HorzSpace()); }},
        {"VertSpace", [](D& d) { d.setVertSpace(d.VertSpace()); }},
        {"NumberOfDigits", [](D& d) { d.setNumberOfDigits(d.NumberOfDigits()); }},
        {"Color", [](D& d) { d.setColor(d.Color()); }},
        {"OnColor", [](D& d) { d.setOnColor(d.OnColor()); }},
        {"OffColor", [](D& d) { d.setOffColor(d.OffColor()); }},
        {"Alignment", [](D& d) { d.setAlignment(d.Alignment()); }},
    };
    for (const auto& [name, set] : setters) {
        D d;
        EXPECT_TRUE(repaintsOn<D>(d, set)) << name;
    }
    D idle;
    EXPECT_FALSE(repaintsOn<D>(idle, [](D&) {})) << "no change, no repaint";
}

TEST(Repaint, SevenSegmentSettersRepaintEvenWhenUnchanged) {
    using S = TSevenSegment;
    const std::vector<std::pair<const char*, std::function<void(S&)>>> setters = {
        {"Value", [](S& s) { s.setValue(s.Value()); }},
        {"Thickness", [](S& s) { s.setThickness(s.Thickness()); }},
        {"Space", [](S& s) { s.setSpace(s.Space()); }},
        {"HorzSpace", [](S& s) { s.setHorzSpace(s.HorzSpace()); }},
        {"VertSpace", [](S& s) { s.setVertSpace(s.VertSpace()); }},
        {"Color", [](S& s) { s.setColor(s.Color()); }},
        {"OnColor", [](S& s) { s.setOnColor(s.OnColor()); }},
        {"OffColor", [](S& s) { s.setOffColor(s.OffColor()); }},
        {"NumberOfDigits", [](S& s) { s.setNumberOfDigits(s.NumberOfDigits()); }},
        {"NumberOfDecimals", [](S& s) { s.setNumberOfDecimals(s.NumberOfDecimals()); }},
        {"ShowDecimalPoint", [](S& s) { s.setShowDecimalPoint(s.ShowDecimalPoint()); }},
        {"ShowPlusMinus", [](S& s) { s.setShowPlusMinus(s.ShowPlusMinus()); }},
        {"LeadingZeros", [](S& s) { s.setLeadingZeros(s.LeadingZeros()); }},
        {"ValueType", [](S& s) { s.setValueType(s.ValueType()); }},
    };
    for (const auto& [name, set] : setters) {
        S s;
        EXPECT_TRUE(repaintsOn<S>(s, set)) << name;
    }
}

TEST(Repaint, NotANumberKeepsWhatTheScreenShowed) {
    std::vector<std::string> reports;
    setSevenSegmentErrorReport([&](const std::string& m) { reports.push_back(m); });
    TSevenSegment s;
    s.setValue("8");
    s.show();
    QApplication::processEvents();
    const auto screenShot = [&] {
        return QApplication::primaryScreen()->grabWindow(s.winId()).toImage();
    };
    const QImage before = screenShot();
    ASSERT_FALSE(before.isNull());
    EXPECT_EQ(before.pixelColor(before.width() - 10, before.height() / 2), QColor(Qt::red))
        << "the 8 is on the screen";
    s.setValue("abc");
    QApplication::processEvents();  // a real repaint: must not throw or crash
    EXPECT_EQ(screenShot(), before);
    setSevenSegmentErrorReport([](const std::string&) {});
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), "'abc' is not a valid floating point value");
}

// Sends a release of the button at the point and returns how often clicked() came.
template <class Widget>
int clicksOnRelease(Widget& w, Qt::MouseButton button, QPointF at) {
    int clicks = 0;
    QObject::connect(&w, &Widget::clicked, [&] { ++clicks; });
    QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), button, Qt::NoButton,
                        Qt::NoModifier);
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
    for (const auto& c : cases) {
        TDotMatrix5x7 d;
        TSevenSegment s;
        EXPECT_EQ(clicksOnRelease(d, c.button, c.at), c.clicks) << c.button;
        EXPECT_EQ(clicksOnRelease(s, c.button, c.at), c.clicks) << c.button;
    }
}

}  // namespace
