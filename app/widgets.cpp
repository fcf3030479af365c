#include "widgets.h"

#include <QFrame>
#include <QLabel>

#include "scheme.h"

QFrame* makePanel(QWidget* parent, const char* name, const QRect& rect, const QColor& color) {
    auto* p = named(new QFrame(parent), name);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setLineWidth(1);
    p->setGeometry(rect);
    fillBackground(*p, color);
    return p;
}

QLabel* makeWhiteLabel(QWidget* parent, const char* caption, int pixelSize, int left, int top) {
    auto* l = new QLabel(QString::fromLatin1(caption), parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(pixelFont("Verdana", pixelSize));
    setTextColor(*l, Qt::white);
    l->move(left, top);
    l->adjustSize();
    return l;
}
