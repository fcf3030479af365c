// TGraphicControl: the window-less control base the LED displays are built on.
#pragma once

#include <QImage>
#include <QWidget>

#include "canvas.h"
#include "ledtypes.h"

// What every display shares with the platform: it paints its whole area itself (so the
// parent never erases beneath it), shows each repaint in one step from an off-screen
// image, repaints when its own visibility changes, and reports a left-button click.
// It also holds the inherited background property Color.
class TGraphicControl : public QWidget {
    Q_OBJECT
public:
    explicit TGraphicControl(QWidget* owner = nullptr);

    TColor Color() const { return color_; }
    void setColor(TColor v);

    // Draws the whole control, as a repaint would, into a fresh image of its size. A null
    // image abandons the repaint: the screen keeps what it showed.
    QImage render() { return renderAt(1.0); }
    // The same at a device pixel ratio (a desktop scaled to 150 % has 1.5): an image of the
    // control's size in device pixels, with that ratio set, whose shapes are laid out and
    // drawn at the device's resolution. A repaint draws at the widget's devicePixelRatioF().
    QImage renderAt(qreal ratio);

signals:
    void clicked();

protected:
    // Stores a property's new value and asks for a repaint, but only when the value
    // differs from the one held: the screens write the same texts on every tick, and a
    // display whose properties did not change must cost nothing.
    template <class T>
    void changeProperty(T& property, const T& value) {
        if (property == value) return;
        property = value;
        update();
    }

    // Draws the whole control into a fresh image in device pixels, laid out through
    // device(); a null image abandons the repaint. The base draws nothing.
    virtual QImage paintPicture();
    const ledcanvas::DeviceScale& device() const { return device_; }

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TColor color_ = clBlack;
    ledcanvas::DeviceScale device_;  // of the repaint being drawn
};
