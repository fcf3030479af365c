// A click on a widget that has no click of its own (a value panel, with its display and
// labels): a left button released over it.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Calls `action` on a click on `widget` or any widget inside it, once per click.
void onClick(QWidget& widget, std::function<void()> action);

class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> action)
        : QObject(parent), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> action_;
};
