// The program's modal boxes on the desktop.
#pragma once

#include "diag/userio.h"

class QWidget;

class MessageBoxes : public UserMessages {
public:
    // `parent`: the window the boxes are modal to; may be set after construction.
    explicit MessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;

private:
    QWidget* parent_;
};
