// The main window's controls: places, sizes, colours, fonts and start visibility. Within a
// parent the controls are created in stacking order, so a later one covers an earlier one.
#include "layout.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <array>

#include "Unit1.h"
#include "charset.h"
#include "clicklabel.h"
#include "diag/paneltexts.h"
#include "scheme.h"
#include "widgets.h"

namespace {

// Compiled into the program from assets/eobd_assets.qrc.
QPixmap lampPicture() {
    return QPixmap(QStringLiteral(":/lamp.png"));
}

struct Box {
    int left, top, width, height;
    QRect rect() const { return {left, top, width, height}; }
};

struct MatrixStyle {
    int digits, thickness, horzSpace, vertSpace;
    TColor onColor;
    const char* value;
};

constexpr MatrixStyle menuLine{20, 3, 2, 4, clLime, " "};
constexpr MatrixStyle infoField{12, 3, 1, 2, clYellow, " "};
constexpr MatrixStyle codeLine{48, 3, 1, 2, clLime, " "};
constexpr MatrixStyle freezeCode{5, 4, 4, 2, clLime, "0"};

struct MatrixPlace {
    TDotMatrix5x7* TForm1::*member;
    const char* name;
    Box box;
};

constexpr std::array<MatrixPlace, 4> menuLines{{
    {&TForm1::dis1, "dis1", {505, 21, 392, 28}},
    {&TForm1::dis2, "dis2", {505, 48, 392, 25}},
    {&TForm1::dis3, "dis3", {505, 72, 392, 25}},
    {&TForm1::dis4, "dis4", {505, 96, 392, 30}},
}};

constexpr std::array<MatrixPlace, 4> codeLines{{
    {&TForm1::ekd1, "ekd1", {32, 24, 913, 33}},
    {&TForm1::ekd2, "ekd2", {32, 56, 913, 33}},
    {&TForm1::ekd3, "ekd3", {32, 88, 913, 33}},
    {&TForm1::ekd4, "ekd4", {32, 120, 913, 33}},
}};

// An information field: a panel with a caption label and a yellow 12-character field.
struct InfoPlace {
    QFrame* TForm1::*panel;
    const char* panelName;
    Box panelBox;
    QLabel* TForm1::*caption;
    const char* captionName;
    TDotMatrix5x7* TForm1::*field;
    const char* fieldName;
    Box fieldBox;
};

// clang-format off
constexpr std::array<InfoPlace, 4> infoFields{{
    {&TForm1::prop,  "prop",  {32, 16, 449, 46},  &TForm1::prot,   "prot",   &TForm1::pro,   "pro",   {136, 4, 306, 36}},
    {&TForm1::tipp,  "tipp",  {32, 64, 449, 49},  &TForm1::obdtip, "obdtip", &TForm1::tip,   "tip",   {136, 5, 305, 36}},
    {&TForm1::motp,  "motp",  {32, 115, 449, 49}, &TForm1::bendiz, "bendiz", &TForm1::motor, "motor", {136, 8, 305, 33}},
    {&TForm1::chipp, "chipp", {32, 166, 449, 49}, &TForm1::chip,   "chip",   &TForm1::cip,   "cip",   {136, 3, 305, 38}},
}};
// clang-format on

struct ButtonPlace {
    QPushButton* TForm1::*member;
    const char* name;
    Box box;
    int fontSize;
    Charset charset;
    bool handCursor;
    void (TForm1::*onClick)();
};

// clang-format off
constexpr ButtonPlace okButton{&TForm1::tamam, "tamam", {728, 144, 129, 33}, 16, Charset::turkish, false, &TForm1::tamamclick};
constexpr ButtonPlace backButton{&TForm1::geri, "geri", {552, 144, 129, 33}, 16, Charset::turkish, false, &TForm1::gericlick};
constexpr ButtonPlace exitButton{&TForm1::cik, "cik", {552, 184, 129, 33}, 16, Charset::turkish, false, &TForm1::cikClick};
constexpr ButtonPlace clearButton{&TForm1::silbut, "silbut", {728, 184, 185, 49}, 13, Charset::turkish, true, &TForm1::silbutonclick};
constexpr ButtonPlace codesBackButton{&TForm1::geribut, "geribut", {56, 184, 185, 49}, 13, Charset::western, true, &TForm1::geributonclick};
constexpr ButtonPlace pageButton{&TForm1::ileribut, "ileribut", {392, 184, 185, 49}, 13, Charset::turkish, true, &TForm1::ileributonclick};
// clang-format on

constexpr Box windowBounds{182, 130, 746, 649};
constexpr Box valueArea{8, -8, 1009, 481};
constexpr Box menuArea{8, 480, 1009, 225};
constexpr Box codePanel{16, 216, 977, 281};
constexpr Box freezeCodePanel{16, 32, 281, 81};
constexpr Box trendPlace{24, 24, 961, 433};  // the slot grid's area

QFrame* makeBevel(QWidget* parent, const char* name, Box box) {
    auto* b = named(new QFrame(parent), name);
    b->setFrameStyle(QFrame::Box | QFrame::Raised);
    b->setLineWidth(1);
    b->setGeometry(box.rect());
    b->hide();
    return b;
}

TDotMatrix5x7* makeMatrix(QWidget* parent, const char* name, Box box, const MatrixStyle& s) {
    auto* m = named(new TDotMatrix5x7(parent), name);
    m->setGeometry(box.rect());
    m->setNumberOfDigits(s.digits);
    m->setThickness(s.thickness);
    m->setHorzSpace(s.horzSpace);
    m->setVertSpace(s.vertSpace);
    m->setDotMode(dmRectangle);
    m->setAlignment(taLeftJustify);
    m->setColor(clBlack);
    m->setOnColor(s.onColor);
    m->setOffColor(clDarkGray);
    m->setValue(s.value);
    return m;
}

void addMatrices(TForm1& form, QWidget* parent, const std::array<MatrixPlace, 4>& places,
                 const MatrixStyle& style) {
    for (const MatrixPlace& p : places) form.*p.member = makeMatrix(parent, p.name, p.box, style);
}

void addButton(TForm1& form, QWidget* parent, const ButtonPlace& b) {
    auto* button = named(new QPushButton(parent), b.name);
    button->setGeometry(b.box.rect());
    button->setFont(pixelFont("Verdana", b.fontSize, true));
    setCharset(*button, b.charset);
    if (b.handCursor) button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, &form, b.onClick);
    button->hide();
    form.*b.member = button;
}

void addInfoField(TForm1& form, const InfoPlace& f) {
    QFrame* panel = makePanel(form.Panel5, f.panelName, f.panelBox.rect(), appWorkspace());
    auto* caption = named(new QLabel(panel), f.captionName);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(pixelFont("Verdana", 16, true));
    setTextColor(*caption, windowText());
    caption->move(8, 16);
    caption->adjustSize();
    form.*f.caption = caption;
    form.*f.field = makeMatrix(panel, f.fieldName, f.fieldBox, infoField);
    panel->hide();
    form.*f.panel = panel;
}

void addLamp(TForm1& form) {
    form.mil = makeBevel(form.Panel5, "mil", {912, 21, 82, 60});
    form.mili = named(new ClickLabel(form.Panel5), "mili");
    form.mili->setGeometry(920, 29, 66, 44);
    // The picture is one row taller than its control and is cut at the bottom, not scaled.
    form.mili->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    form.mili->setPixmap(lampPicture());
    form.mili->setCursor(Qt::PointingHandCursor);
    QObject::connect(form.mili, &ClickLabel::clicked, &form, &TForm1::onmiliclk);
    form.mili->hide();
}

void addMarkerFrame(TForm1& form) {
    form.ffz = makeBevel(form.Panel5, "ffz", {911, 93, 82, 60});
    form.ffz->setCursor(Qt::PointingHandCursor);
}

void addMarker(TForm1& form) {
    form.ffzi = named(new ClickLabel(form.Panel5), "ffzi");
    form.ffzi->setTextFormat(Qt::PlainText);
    form.ffzi->setFont(pixelFont("MS Sans Serif", 11));
    setTextColor(*form.ffzi, Qt::white);
    setCharset(*form.ffzi, Charset::turkish);
    form.ffzi->setCursor(Qt::PointingHandCursor);
    form.ffzi->move(921, 117);
    form.ffzi->adjustSize();
    QObject::connect(form.ffzi, &ClickLabel::clicked, &form, &TForm1::onffziclick);
    form.ffzi->hide();
}

void buildMenuArea(TForm1& form) {
    form.Panel5 = makePanel(&form, "Panel5", menuArea.rect(), appWorkspace());
    addMatrices(form, form.Panel5, menuLines, menuLine);
    addLamp(form);
    addMarkerFrame(form);
    addButton(form, form.Panel5, okButton);
    addButton(form, form.Panel5, backButton);
    for (const InfoPlace& f : infoFields) addInfoField(form, f);
    addButton(form, form.Panel5, exitButton);
    addMarker(form);
}

void buildCodePanel(TForm1& form) {
    form.dtc = makePanel(form.Panel3, "dtc", codePanel.rect(), appWorkspace());
    addMatrices(form, form.dtc, codeLines, codeLine);
    addButton(form, form.dtc, clearButton);
    addButton(form, form.dtc, codesBackButton);
    // Unlike the buttons of the menu area these are not hidden on their own: they come and
    // go with their panel, so Clear and Back are there whenever the codes are.
    form.silbut->show();
    form.geribut->show();
    // Between them, shown by the steps when the panel has pages; its caption from the menu
    // text file, until then the built-in one.
    addButton(form, form.dtc, pageButton);
    form.ileribut->setText(
        QString::fromLatin1(panelTextDefaults[static_cast<std::size_t>(PanelText::pageButton)]));
    form.dtc->hide();
}

void buildFreezeCodePanel(TForm1& form) {
    form.cdtc = makePanel(form.Panel3, "cdtc", freezeCodePanel.rect(), appWorkspace());
    form.Label1 = named(makeWhiteLabel(form.cdtc, "DTC", 27, 8, 24), "Label1");
    form.cdtcd = makeMatrix(form.cdtc, "cdtcd", {80, 16, 185, 49}, freezeCode);
    form.cdtc->hide();
}

// Over the slot grid, raised above the panels while it is shown.
void buildTrend(TForm1& form) {
    form.trend = named(new TTrend(form.Panel3), "trend");
    form.trend->setGeometry(trendPlace.rect());
    form.trend->setCursor(Qt::PointingHandCursor);
    QObject::connect(form.trend, &TTrend::clicked, &form, &TForm1::ontrendclick);
    form.trend->hide();
}

void buildValueArea(TForm1& form) {
    form.Panel3 = makePanel(&form, "Panel3", valueArea.rect(), buttonText());
    buildValuePanels(form);
    buildCodePanel(form);
    buildFreezeCodePanel(form);
    buildTrend(form);
    form.Panel3->hide();
}

}  // namespace

void buildWindow(TForm1& form) {
    form.setObjectName(QStringLiteral("Form1"));
    form.setWindowTitle(QStringLiteral("tarvik"));
    form.setGeometry(windowBounds.rect());
    form.setFont(pixelFont("MS Sans Serif", 11));
    fillBackground(form, buttonFace());
    setTextColor(form, windowText());
    buildValueArea(form);
    buildMenuArea(form);
}
