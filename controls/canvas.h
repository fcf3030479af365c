// Drawing primitives shared by the LED displays. The displays lay out their shapes as
// boxes (x1, y1)-(x2, y2) whose outline-free fill leaves the right column and bottom row
// unpainted; that one pixel is what separates neighbouring dots and segments.
#pragma once

#include <QImage>
#include <QPainter>

#include "ledtypes.h"

namespace ledcanvas {

// An off-screen image of w x h filled with the background, so a repaint can be copied
// to the screen in one step without showing intermediate states.
QImage blank(int w, int h, TColor background);

// Prepares a painter the way the displays draw: aliased, no outline.
void prepare(QPainter& p);

// The shapes below fill with the painter's current brush, so a run of shapes in one
// colour costs a single brush change.
void setBrush(QPainter& p, TColor c);

// Paints x1..x2-2, y1..y2-2; an empty or inverted box paints nothing.
void fillBox(QPainter& p, int x1, int y1, int x2, int y2);

// The filled ellipse inside the same pixels that fillBox would paint.
void fillEllipseBox(QPainter& p, int x1, int y1, int x2, int y2);

}  // namespace ledcanvas
