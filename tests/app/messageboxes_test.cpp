// The desktop's modal boxes: the "no port" message and the error box of a failed step.
#include "app/messageboxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

namespace {

struct SeenBox {
    bool found = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QList<QAbstractButton*> buttons;
};

// Shows one box through `show` and, from inside its modal loop, notes what it shows and
// presses its button.
SeenBox watchBox(const std::function<void()>& show) {
    SeenBox seen;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            seen = {true,        box->icon(),       box->windowTitle(),
                    box->text(), box->textFormat(), box->buttons()};
            poll.stop();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start();
    show();
    return seen;
}

}  // namespace

TEST(MessageBoxes, ShowTheProgramTitleTheTextAsWrittenAndOneOkButton) {
    struct Case {
        const char* what;
        void (MessageBoxes::*show)(const std::string&);
        std::string text;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {"no port", &MessageBoxes::showMessage, "no port", QMessageBox::NoIcon},
        {"failed step", &MessageBoxes::showError, "File not found.", QMessageBox::Critical},
        {"markup", &MessageBoxes::showError, "<b>Access</b> denied.", QMessageBox::Critical},
    };
    MessageBoxes boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SeenBox seen = watchBox([&] { (boxes.*c.show)(c.text); });
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.title, QApplication::applicationName());
        EXPECT_EQ(seen.text.toStdString(), c.text);
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_EQ(seen.buttons.size(), 1);
    }
}
