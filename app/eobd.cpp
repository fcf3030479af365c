// The tester's program: one window, driven by its 100 ms tick, talking to the interface box
// on a COM port.
#include <QApplication>

#include "Unit1.h"
#include "messageboxes.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("eobd"));
    MessageBoxes boxes;
    SerialPort port(boxes.portMessages());
    TForm1 Form1(port, paintingSleeper(), boxes);
    boxes.setParent(&Form1);
    Form1.showMaximized();
    return app.exec();
}
