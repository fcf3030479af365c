// Run with the desktop scaled (QT_SCALE_FACTOR=1.5, as CTest does; 1.25 and 2 work too): a
// real repaint of each display shows exactly the picture drawn at the screen's device pixel
// ratio, not a stretched one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>

#include "controls/Seven.h"
#include "controls/dmatrix.h"

namespace {

template <class Control>
void expectRepaintAtScreenRatio(Control& control) {
    control.show();
    QApplication::processEvents();
    const qreal ratio = control.devicePixelRatioF();
    if (ratio == 1.0) GTEST_SKIP() << "needs a scaled desktop, e.g. QT_SCALE_FACTOR=1.5";
    QImage shown = control.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = control.renderAt(ratio);
    // The picture covers the control's device pixels, rounded up; the screen may round the
    // last part pixel away.
    ASSERT_GE(drawn.width(), shown.width());
    ASSERT_LE(drawn.width(), shown.width() + 1);
    ASSERT_GE(drawn.height(), shown.height());
    ASSERT_LE(drawn.height(), shown.height() + 1);
    shown.setDevicePixelRatio(1.0);
    QImage visible = drawn.copy(QRect(QPoint(0, 0), shown.size()));
    visible.setDevicePixelRatio(1.0);
    EXPECT_EQ(shown, visible);
}

TEST(ScaledRepaint, SevenSegmentShowsItsDevicePicture) {
    TSevenSegment s;
    s.resize(145, 49);
    s.setNumberOfDigits(4);
    s.setValueType(ssAlphaNumeric);
    s.setValue("0.450");
    expectRepaintAtScreenRatio(s);
}

TEST(ScaledRepaint, DotMatrixShowsItsDevicePicture) {
    TDotMatrix5x7 d;
    d.resize(392, 28);
    d.setNumberOfDigits(20);
    d.setHorzSpace(2);
    d.setVertSpace(4);
    d.setThickness(3);
    d.setValue("Connect: press OK");
    expectRepaintAtScreenRatio(d);
}

}  // namespace
