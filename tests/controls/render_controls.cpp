// Writes pictures of both LED displays with a few values, to look at them:
//   render_controls <folder>         ->  <folder>/controls-dmatrix.png, controls-seven.png
//   render_controls <folder> <ratio> ->  the same drawn at a desktop scale (device pixel
//                                         ratio, e.g. 1.5), as controls-dmatrix@1.5x.png, ...
// A screenshot of a display on a desktop at that scale shows exactly these pixels.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/Seven.h"
#include "controls/dmatrix.h"

namespace {

double gRatio = 1.0;  // the desktop scale the pictures are drawn at

// Stacks the images vertically with a grey gap, so each value reads on its own line.
QImage stack(const std::vector<QImage>& images) {
    int w = 0, h = 0;
    for (const QImage& i : images) {
        w = std::max(w, i.width());
        h += i.height() + 4;
    }
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(Qt::gray);
    QPainter p(&out);
    int y = 0;
    for (QImage i : images) {
        i.setDevicePixelRatio(1.0);  // pixel for pixel, whatever scale it was drawn at
        p.drawImage(0, y, i);
        y += i.height() + 4;
    }
    return out;
}

QImage dotMatrixLine(const std::string& value, TColor on, int digits, int w, int h,
                     TDotMode mode = dmRectangle) {
    TDotMatrix5x7 d;
    d.resize(w, h);
    d.setNumberOfDigits(digits);
    d.setHorzSpace(2);
    d.setVertSpace(4);
    d.setThickness(w / digits / 6);
    d.setOnColor(on);
    d.setDotMode(mode);
    d.setValue(value);
    return d.renderAt(gRatio);
}

QImage panel(const std::string& value) {
    TSevenSegment s;
    s.resize(145, 49);
    s.setNumberOfDigits(4);
    s.setValueType(ssAlphaNumeric);
    s.setValue(value);
    return s.renderAt(gRatio);
}

QImage numeric(const std::string& value, int decimals, bool leadingZeros, bool plusMinus) {
    TSevenSegment s;
    s.resize(200, 50);  // the initial size; the sign cell needs cells narrower than half high
    s.setValue(value);
    s.setNumberOfDecimals(decimals);
    s.setLeadingZeros(leadingZeros);
    s.setShowPlusMinus(plusMinus);
    return s.renderAt(gRatio);
}

}  // namespace

int main(int argc, char** argv) {
    // Pictures only: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    if (argc > 2) gRatio = std::atof(argv[2]);
    if (!(gRatio > 0)) {
        std::fprintf(stderr, "the ratio must be a number above 0, e.g. 1.5\n");
        return 2;
    }
    const std::string suffix =
        gRatio == 1.0 ? "" : "@" + QString::number(gRatio).toStdString() + "x";
    std::string allCodes;
    for (int c = 0; c < 128; ++c) allCodes += char(c);

    const QImage dots = stack({
        dotMatrixLine(" EOBD / OBD-II TESTER", clLime, 20, 392, 28),
        dotMatrixLine("Connect: press OK", clYellow, 20, 392, 28),
        dotMatrixLine("P0301 Cylinder 1 misfire detected {x} [y] ~ @ #", clRed, 48, 913, 33),
        dotMatrixLine("abcdefghijklmnopqrstuvwxyz 0123456789!?", clLime, 40, 760, 28),
        dotMatrixLine(allCodes.substr(0, 32), clWhite, 32, 960, 40),
        dotMatrixLine(allCodes.substr(32, 48), clWhite, 48, 1440, 40),
        dotMatrixLine(allCodes.substr(80, 48), clWhite, 48, 1440, 40),
        dotMatrixLine("Round \xC8 dots", clLime, 12, 720, 84, dmCircle),
    });
    const QImage segments = stack({
        panel(" 12"),
        panel("0.450"),
        panel("----"),
        panel("12345"),
        panel("1:30"),
        panel("12."),
        panel("ab"),
        panel("HELP"),
        panel("0123"),
        panel("4567"),
        panel("89AC"),
        numeric("3.14159", 2, false, false),
        numeric("-2.5", 0, false, false),
        numeric("-2.5", 0, false, true),
        numeric("12", 0, true, false),
    });
    const bool ok =
        dots.save(QString::fromStdString(folder + "/controls-dmatrix" + suffix + ".png")) &&
        segments.save(QString::fromStdString(folder + "/controls-seven" + suffix + ".png"));
    std::printf("%s\n", ok ? "written" : "could not write the pictures");
    return ok ? 0 : 1;
}
