// The 22 value panels of the value area, built from one table.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <array>

#include "Unit1.h"
#include "controls/Seven.h"
#include "diag/panels.h"
#include "layout.h"
#include "scheme.h"
#include "widgets.h"

namespace {

struct UnitLabel {
    const char* caption;  // nullptr: no label
    int pixelSize, left, top;
};

struct PanelRow {
    PanelId id;
    const char* panel;
    const char* display;
    const char* label;
    const char* caption;
    int labelLeft, labelTop;
    std::array<UnitLabel, 2> units;
    const char* check;  // nullptr: the panel has no check box
    int checkLeft;
    bool greyCheck;
    int left, top;  // design position, until a screen places the panel in its slot
};

constexpr UnitLabel percent{"%", 24, 248, 24};
constexpr UnitLabel volts{"V", 24, 248, 24};
// A small raised "o" before "C" stands for the degree sign.
constexpr UnitLabel degreeSign{"o", 19, 240, 16};
constexpr UnitLabel celsius{"C", 24, 256, 32};
constexpr UnitLabel none{nullptr, 0, 0, 0};

using enum PanelId;

// In stacking order, which is also the order of PanelId. One panel per line: id, panel,
// display, name label with its caption and place, unit labels, check box with its left and
// whether it is grey, and the design place until a screen puts the panel in a slot.
// clang-format off
constexpr std::array<PanelRow, panelCount> panelRows{{
    {load,   "load",   "loadd",   "loadl",   "LOAD", 8, 24,  {percent, none},                              "loade",   8, false, 576, 64},
    {rpm,    "rpm",    "rpmd",    "rpml",    "RPM",  16, 24, {{{"1/m", 19, 240, 32}, none}},               "rpme",    8, true,  288, 216},
    {speed,  "speed",  "spdd",    "spdl",    "SPD",  16, 24, {{{"km", 19, 240, 32}, none}},                "spde",    8, false, 288, 376},
    {map,    "map",    "mapd",    "mapl",    "MAP",  16, 24, {{{"kPa", 19, 240, 32}, none}},               "mape",    8, false, 288, -16},
    {frp,    "frp",    "frpd",    "frpl",    "FRP",  16, 24, {{{"Bar", 19, 240, 32}, none}},               "frpe",    9, false, 744, 64},
    {adv,    "adv",    "advd",    "advl",    "ADV",  16, 24, {{{"o", 16, 248, 16}, none}},                 "adve",    8, false, 408, 408},
    {o2b1s1, "o2b1s1", "o2b1s1d", "o2b1s1l", "O2",   32, 8,  {{volts, {"B1S1", 19, 25, 40}}},              "o2b1s1e", 6, false, 752, 384},
    {dtcc,   "dtcc",   "dtcd",    "dtcl",    "DTC",  16, 24, {{{"", 24, 248, 24}, none}},                  nullptr,   0, false, 528, 136},
    {stft1,  "stft1",  "stftd1",  "stf1l",   "STF1", 8, 24,  {percent, none},                              "stfte1",  6, false, 512, 376},
    {app,    "app",    "atpd",    "atpl",    "ATP",  16, 24, {percent, none},                              "atpe",    8, false, 288, 56},
    {ltft1,  "ltft1",  "ltftd1",  "ltf1l",   "LTF1", 8, 24,  {percent, none},                              "ltfte1",  6, false, 288, 136},
    {baro,   "baro",   "barod",   "barol",   "BARO", 8, 24,  {{{"Hg", 24, 240, 24}, none}},                "baroe",   8, false, 8, 192},
    {maf,    "maf",    "mafd",    "mafl",    "MAF",  16, 24, {{{"g/s", 19, 240, 32}, none}},               "mafe",    8, false, 736, 8},
    {ect,    "ect",    "ectd",    "ectl",    "ECT",  16, 24, {degreeSign, celsius},                        "ecte",    8, true,  8, 104},
    {iat,    "iat",    "iatd",    "iatl",    "IAT",  16, 24, {degreeSign, celsius},                        "iate",    8, false, 288, 296},
    {stft2,  "stft2",  "stftd2",  "stf2l",   "STF2", 8, 24,  {percent, none},                              "stfte2",  6, false, 752, 144},
    {ltft2,  "ltft2",  "ltftd2",  "ltf2l",   "LTF2", 8, 24,  {percent, none},                              "ltfte2",  6, false, 520, 296},
    {o2b1s2, "o2b1s2", "o2b1s2d", "o2b1s2l", "O2",   32, 8,  {{volts, {"B1S2", 19, 25, 40}}},              "o2b1s2e", 6, false, 736, 224},
    {o2b2s1, "o2b2s1", "o2b2s1d", "o2b2s1l", "O2",   32, 8,  {{volts, {"B2S1", 19, 25, 40}}},              "o2b2s1e", 6, false, 536, 160},
    {o2b2s2, "o2b2s2", "o2b2s2d", "o2b2s2l", "O2",   32, 8,  {{volts, {"B2S2", 19, 25, 40}}},              "o2b2s2e", 6, false, 728, 304},
    {egr,    "egr",    "egrd",    "egrl",    "EGR",  16, 24, {percent, none},                              "egre",    8, false, 8, 24},
    {fli,    "fli",    "flid",    "flil",    "FLI",  24, 24, {percent, none},                              "flie",    8, false, 8, 280},
}};
// clang-format on

consteval bool rowsInIdOrder() {
    for (std::size_t i = 0; i < panelRows.size(); ++i)
        if (static_cast<std::size_t>(panelRows[i].id) != i) return false;
    return true;
}
static_assert(rowsInIdOrder(), "the panels are addressed by PanelId");

constexpr int panelWidth = 281;
constexpr int panelHeight = 81;
constexpr int checkSize = 17;
constexpr int checkTop = 8;

TSevenSegment* makeDisplay(QWidget* parent, const char* name) {
    auto* d = named(new TSevenSegment(parent), name);
    d->setGeometry(88, 16, 145, 49);
    d->setNumberOfDigits(4);
    d->setValueType(ssAlphaNumeric);
    d->setThickness(5);
    d->setSpace(2);
    d->setHorzSpace(8);
    d->setVertSpace(6);
    d->setColor(clBlack);
    d->setOnColor(clRed);
    d->setOffColor(clDarkGray);
    d->setNumberOfDecimals(0);
    d->setShowDecimalPoint(true);
    d->setShowPlusMinus(false);
    d->setLeadingZeros(false);
    d->setValue("0");
    return d;
}

QCheckBox* makeCheck(QWidget* parent, const PanelRow& row) {
    auto* c = named(new QCheckBox(parent), row.check);
    c->setGeometry(row.checkLeft, checkTop, checkSize, checkSize);
    c->setChecked(true);
    if (row.greyCheck) fillBackground(*c, toQColor(clGray));
    return c;
}

ValuePanel makeValuePanel(QWidget* valueArea, const PanelRow& row) {
    ValuePanel p;
    const QRect designPlace(row.left, row.top, panelWidth, panelHeight);
    p.panel = makePanel(valueArea, row.panel, designPlace, appWorkspace());
    p.display = makeDisplay(p.panel, row.display);
    p.name =
        named(makeWhiteLabel(p.panel, row.caption, 27, row.labelLeft, row.labelTop), row.label);
    for (const UnitLabel& u : row.units)
        if (u.caption) makeWhiteLabel(p.panel, u.caption, u.pixelSize, u.left, u.top);
    if (row.check) p.check = makeCheck(p.panel, row);
    p.panel->hide();
    return p;
}

}  // namespace

void buildValuePanels(TForm1& form) {
    for (const PanelRow& row : panelRows) {
        form.panel(row.id) = makeValuePanel(form.Panel3, row);
        const PanelId id = row.id;
        QObject::connect(form.panel(id).display, &TSevenSegment::clicked, &form,
                         [&form, id] { form.ondisplayclick(id); });
    }
}
