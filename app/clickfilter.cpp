#include "clickfilter.h"

#include <QMouseEvent>
#include <QWidget>

bool ClickFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (mouse->button() != Qt::LeftButton || !widget ||
        !widget->rect().contains(mouse->position().toPoint()))
        return false;
    action_();
    // Taken here: the panel around the widget must not see the same click again.
    return true;
}

void onClick(QWidget& widget, std::function<void()> action) {
    auto* filter = new ClickFilter(&widget, std::move(action));
    widget.installEventFilter(filter);
    for (QWidget* inside : widget.findChildren<QWidget*>()) inside->installEventFilter(filter);
}
