// TForm1: the one main window, its controls, the 100 ms tick and the click handlers.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "controls/Seven.h"
#include "controls/dmatrix.h"
#include "link/Unit3.h"
#include "panels.h"
#include "state.h"

// Blocks the GUI thread for the given milliseconds (the banner and demo pauses).
using Sleeper = std::function<void(int ms)>;

// The modal boxes of the program. Both return when the user has closed the box.
class UserMessages {
public:
    virtual ~UserMessages() = default;
    // A plain message with one OK button ("no port").
    virtual void showMessage(const std::string& text) = 0;
    // The error box of a failed step: stop icon, program title, text ending in a full stop.
    virtual void showError(const std::string& text) = 0;
};

// A label that reports clicks (the lamp picture and the freeze-frame marker).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    TForm1(BytePort& port, Sleeper sleeper, UserMessages& messages, QWidget* parent = nullptr);
    ~TForm1() override;

    // Event handlers.
    void ontimer();
    void tamamclick();
    void gericlick();
    void onmiliclk();
    void geributonclick();
    void silbutonclick();
    void cikClick();
    void onffziclick();

    // Shared state of the screens and the link results.
    AppState state;
    BoxLink link;
    Sleeper sleep;
    UserMessages& messages;

    ValuePanel& panel(PanelId id) { return panels[static_cast<std::size_t>(id)]; }
    // The four lines of the menu display, top to bottom.
    std::array<TDotMatrix5x7*, 4> menuDisplays() const { return {dis1, dis2, dis3, dis4}; }
    // Shows menu text group 1..6 on dis1..dis4.
    void showMenuGroup(int group);
    // Sets the on colour of dis1..dis4.
    void setMenuColor(TColor color);
    // Repaints the whole window at once, inside a tick.
    void repaintNow();

    // Controls, named as the tester's layout names them.
    QTimer* Timer1 = nullptr;
    QFrame* Panel3 = nullptr;  // value area
    QFrame* Panel5 = nullptr;  // menu area

    // Menu area.
    TDotMatrix5x7 *dis1 = nullptr, *dis2 = nullptr, *dis3 = nullptr, *dis4 = nullptr;
    QFrame* mil = nullptr;
    ClickLabel* mili = nullptr;
    QFrame* ffz = nullptr;
    QPushButton *tamam = nullptr, *geri = nullptr, *cik = nullptr;
    QFrame *prop = nullptr, *tipp = nullptr, *motp = nullptr, *chipp = nullptr;
    QLabel *prot = nullptr, *obdtip = nullptr, *bendiz = nullptr, *chip = nullptr;
    TDotMatrix5x7 *pro = nullptr, *tip = nullptr, *motor = nullptr, *cip = nullptr;
    ClickLabel* ffzi = nullptr;

    // Value area.
    std::array<ValuePanel, panelCount> panels;
    QFrame* dtc = nullptr;
    TDotMatrix5x7 *ekd1 = nullptr, *ekd2 = nullptr, *ekd3 = nullptr, *ekd4 = nullptr;
    QPushButton *silbut = nullptr, *geribut = nullptr;
    QFrame* cdtc = nullptr;
    QLabel* Label1 = nullptr;
    TDotMatrix5x7* cdtcd = nullptr;

private:
    bool tickRunning_ = false;
};
