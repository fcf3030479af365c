#include "messageboxes.h"

#include <QApplication>
#include <QMessageBox>

#include "charset.h"

namespace {

// Both boxes carry the program's title, as the desktop's own message boxes do.
QString programTitle() {
    return QApplication::applicationName();
}

void showBox(QWidget* parent, QMessageBox::Icon icon, const std::string& text) {
    QMessageBox box(icon, programTitle(), decodeText(text, Charset::western), QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void MessageBoxes::showMessage(const std::string& text) {
    showBox(parent_, QMessageBox::NoIcon, text);
}

void MessageBoxes::showError(const std::string& text) {
    showBox(parent_, QMessageBox::Critical, text);
}
