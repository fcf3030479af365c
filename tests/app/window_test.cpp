// The window as it stands before the first tick: controls, places, stacking and value panels.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "app/charset.h"
#include "app/screens.h"
#include "support/form_fixture.h"

namespace {

std::vector<std::string> childNames(const QWidget* parent) {
    std::vector<std::string> names;
    for (QObject* o : parent->children())
        if (o->isWidgetType()) names.push_back(o->objectName().toStdString());
    return names;
}

QWidget* find(const TForm1& f, const char* name) {
    return f.findChild<QWidget*>(QString::fromLatin1(name));
}

}  // namespace

using Window = FormFixture;

TEST_F(Window, BeforeTheFirstTickOnlyTheDarkMenuAreaShows) {
    EXPECT_EQ(form->windowTitle(), "tarvik");
    EXPECT_EQ(screenState(), ScreenState::banner);
    EXPECT_TRUE(form->Panel5->isVisible());
    for (const TDotMatrix5x7* line : form->menuDisplays()) {
        EXPECT_TRUE(line->isVisible());
        EXPECT_EQ(line->Value(), " ");
        EXPECT_EQ(line->NumberOfDigits(), 20);
        EXPECT_EQ(line->OnColor(), clLime);
        EXPECT_EQ(line->OffColor(), clDarkGray);
    }
    for (const QWidget* w : std::initializer_list<const QWidget*>{
             form->Panel3, form->tamam, form->geri, form->cik, form->prop, form->tipp, form->motp,
             form->chipp, form->mil, form->mili, form->ffz, form->ffzi})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    for (std::size_t i = 0; i < panelCount; ++i) EXPECT_TRUE(form->panels[i].panel->isHidden());
    EXPECT_TRUE(form->dtc->isHidden());
    EXPECT_TRUE(form->cdtc->isHidden());
    EXPECT_EQ(form->Timer1->interval(), 100);
}

TEST_F(Window, ContentFitsTheMaximisedClientArea) {
    QRect content;
    for (QWidget* area : {form->Panel3, form->Panel5}) content |= area->geometry();
    EXPECT_EQ(content.right() + 1, 1017);
    EXPECT_EQ(content.bottom() + 1, 705);
}

TEST_F(Window, ControlsStackInLayoutOrder) {
    EXPECT_EQ(childNames(form.get()), (std::vector<std::string>{"Panel3", "Panel5"}));
    EXPECT_EQ(
        childNames(form->Panel5),
        (std::vector<std::string>{"dis1", "dis2", "dis3", "dis4", "mil", "mili", "ffz", "tamam",
                                  "geri", "prop", "tipp", "motp", "chipp", "cik", "ffzi"}));
    std::vector<std::string> valueArea = childNames(form->Panel3);
    ASSERT_EQ(valueArea.size(), panelCount + 3);
    for (std::size_t i = 0; i < panelCount; ++i)
        EXPECT_EQ(valueArea[i], form->panels[i].panel->objectName().toStdString());
    EXPECT_EQ(valueArea[panelCount], "dtc");
    EXPECT_EQ(valueArea[panelCount + 1], "cdtc");
    EXPECT_EQ(valueArea[panelCount + 2], "trend");  // over the panels while it is shown
    EXPECT_EQ(childNames(form->dtc), (std::vector<std::string>{"ekd1", "ekd2", "ekd3", "ekd4",
                                                               "silbut", "geribut", "ileribut"}));
}

TEST_F(Window, PlacesAndSizes) {
    struct Place {
        const char* name;
        QRect rect;
    };
    const Place places[] = {
        {"Panel3", {8, -8, 1009, 481}},    {"Panel5", {8, 480, 1009, 225}},
        {"dis1", {505, 21, 392, 28}},      {"dis4", {505, 96, 392, 30}},
        {"mil", {912, 21, 82, 60}},        {"mili", {920, 29, 66, 44}},
        {"ffz", {911, 93, 82, 60}},        {"tamam", {728, 144, 129, 33}},
        {"geri", {552, 144, 129, 33}},     {"cik", {552, 184, 129, 33}},
        {"prop", {32, 16, 449, 46}},       {"chipp", {32, 166, 449, 49}},
        {"pro", {136, 4, 306, 36}},        {"cip", {136, 3, 305, 38}},
        {"dtc", {16, 216, 977, 281}},      {"ekd4", {32, 120, 913, 33}},
        {"silbut", {728, 184, 185, 49}},   {"geribut", {56, 184, 185, 49}},
        {"ileribut", {392, 184, 185, 49}}, {"cdtc", {16, 32, 281, 81}},
        {"cdtcd", {80, 16, 185, 49}},      {"rpm", {288, 216, 281, 81}},
        {"map", {288, -16, 281, 81}},      {"rpmd", {88, 16, 145, 49}},
        {"frpe", {9, 8, 17, 17}},          {"o2b2s2e", {6, 8, 17, 17}},
        {"loade", {8, 8, 17, 17}},
    };
    for (const Place& p : places) {
        QWidget* w = find(*form, p.name);
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), p.rect) << p.name;
    }
    EXPECT_EQ(form->ffzi->pos(), QPoint(921, 117));
    EXPECT_EQ(form->panel(PanelId::fli).name->pos(), QPoint(24, 24));
    EXPECT_EQ(form->panel(PanelId::load).name->pos(), QPoint(8, 24));
    EXPECT_EQ(form->panel(PanelId::o2b1s2).name->pos(), QPoint(32, 8));
}

TEST_F(Window, DotMatrixSettings) {
    struct Settings {
        const char* name;
        int digits, thickness, horzSpace, vertSpace;
        TColor onColor;
        const char* value;
    };
    const Settings cases[] = {
        {"dis1", 20, 3, 2, 4, clLime, " "},  {"dis4", 20, 3, 2, 4, clLime, " "},
        {"pro", 12, 3, 1, 2, clYellow, " "}, {"cip", 12, 3, 1, 2, clYellow, " "},
        {"ekd1", 48, 3, 1, 2, clLime, " "},  {"ekd4", 48, 3, 1, 2, clLime, " "},
        {"cdtcd", 5, 4, 4, 2, clLime, "0"},
    };
    for (const Settings& c : cases) {
        SCOPED_TRACE(c.name);
        auto* m = form->findChild<TDotMatrix5x7*>(QString::fromLatin1(c.name));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->NumberOfDigits(), c.digits);
        EXPECT_EQ(m->Thickness(), c.thickness);
        EXPECT_EQ(m->HorzSpace(), c.horzSpace);
        EXPECT_EQ(m->VertSpace(), c.vertSpace);
        EXPECT_EQ(m->DotMode(), dmRectangle);
        EXPECT_EQ(m->Alignment(), taLeftJustify);
        EXPECT_EQ(m->Color(), clBlack);
        EXPECT_EQ(m->OnColor(), c.onColor);
        EXPECT_EQ(m->OffColor(), clDarkGray);
        EXPECT_EQ(m->Value(), c.value);
    }
}

TEST_F(Window, FontsColoursAndCursors) {
    struct Text {
        const char* name;
        const char* family;
        int pixelSize;
        bool bold;
        bool handCursor;
    };
    const Text texts[] = {
        {"Form1", "MS Sans Serif", 11, false, false}, {"tamam", "Verdana", 16, true, false},
        {"geri", "Verdana", 16, true, false},         {"cik", "Verdana", 16, true, false},
        {"silbut", "Verdana", 13, true, true},        {"geribut", "Verdana", 13, true, true},
        {"prot", "Verdana", 16, true, false},         {"chip", "Verdana", 16, true, false},
        {"ffzi", "MS Sans Serif", 11, false, true},   {"Label1", "Verdana", 27, false, false},
        {"loadl", "Verdana", 27, false, false},       {"mili", "MS Sans Serif", 11, false, true},
        {"ffz", "MS Sans Serif", 11, false, true},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.name);
        QWidget* w = t.name == std::string("Form1") ? form.get() : find(*form, t.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->font().family(), t.family);
        EXPECT_EQ(w->font().pixelSize(), t.pixelSize);
        EXPECT_EQ(w->font().bold(), t.bold);
        EXPECT_EQ(w->cursor().shape() == Qt::PointingHandCursor, t.handCursor);
    }
    const auto textColour = [](const QWidget* w) {
        return w->palette().color(QPalette::WindowText);
    };
    const auto background = [](const QWidget* w) { return w->palette().color(QPalette::Window); };
    EXPECT_EQ(textColour(form->ffzi), QColor(Qt::white));
    EXPECT_EQ(textColour(form->Label1), QColor(Qt::white));
    EXPECT_EQ(textColour(form->prot), textColour(form.get()));
    EXPECT_EQ(background(form->Panel3), QApplication::palette().color(QPalette::ButtonText));
    for (const QWidget* w : {form->Panel5, form->dtc, form->cdtc, form->panels[0].panel})
        EXPECT_EQ(background(w), background(form->Panel5)) << w->objectName().toStdString();
    EXPECT_NE(background(form->Panel5), background(form.get()));
    for (PanelId grey : {PanelId::rpm, PanelId::ect})
        EXPECT_EQ(background(form->panel(grey).check), QColor(128, 128, 128));
}

// The unit labels carry no names; they are found by their caption within their panel.
TEST_F(Window, UnitLabels) {
    struct Unit {
        PanelId panel;
        const char* caption;
        int pixelSize, left, top;
    };
    const Unit units[] = {
        {PanelId::load, "%", 24, 248, 24},   {PanelId::rpm, "1/m", 19, 240, 32},
        {PanelId::adv, "o", 16, 248, 16},    {PanelId::baro, "Hg", 24, 240, 24},
        {PanelId::ect, "o", 19, 240, 16},    {PanelId::ect, "C", 24, 256, 32},
        {PanelId::o2b2s2, "V", 24, 248, 24}, {PanelId::o2b2s2, "B2S2", 19, 25, 40},
        {PanelId::dtcc, "", 24, 248, 24},
    };
    for (const Unit& u : units) {
        const ValuePanel& p = form->panel(u.panel);
        SCOPED_TRACE(p.panel->objectName().toStdString() + " " + u.caption);
        const QLabel* found = nullptr;
        for (const QLabel* l : p.panel->findChildren<QLabel*>())
            if (l != p.name && l->text() == QString::fromLatin1(u.caption)) found = l;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->font().family(), "Verdana");
        EXPECT_EQ(found->font().pixelSize(), u.pixelSize);
        EXPECT_EQ(found->pos(), QPoint(u.left, u.top));
        EXPECT_EQ(found->palette().color(QPalette::WindowText), QColor(Qt::white));
    }
}

TEST_F(Window, ValuePanels) {
    for (std::size_t i = 0; i < panelCount; ++i) {
        const ValuePanel& p = form->panels[i];
        SCOPED_TRACE(p.panel->objectName().toStdString());
        EXPECT_EQ(p.panel->size(), QSize(281, 81));
        EXPECT_EQ(p.display->Value(), "0");
        EXPECT_EQ(p.display->NumberOfDigits(), 4);
        EXPECT_EQ(p.display->ValueType(), ssAlphaNumeric);
        EXPECT_EQ(p.display->OnColor(), clRed);
        EXPECT_EQ(p.display->OffColor(), clDarkGray);
        EXPECT_EQ(p.display->Color(), clBlack);
        EXPECT_EQ(p.display->geometry(), QRect(88, 16, 145, 49));
        EXPECT_EQ(p.display->Thickness(), 5);
        EXPECT_EQ(p.display->Space(), 2);
        EXPECT_EQ(p.display->HorzSpace(), 8);
        EXPECT_EQ(p.display->VertSpace(), 6);
        EXPECT_EQ(p.display->NumberOfDecimals(), 0);
        EXPECT_TRUE(p.display->ShowDecimalPoint());
        EXPECT_FALSE(p.display->ShowPlusMinus());
        EXPECT_FALSE(p.display->LeadingZeros());
        EXPECT_EQ(p.name->font().pixelSize(), 27);
        EXPECT_TRUE(p.ticked());
        if (p.check) {
            EXPECT_TRUE(p.check->text().isEmpty());
            EXPECT_EQ(p.check->size(), QSize(17, 17));
        }
    }
    EXPECT_EQ(form->panel(PanelId::dtcc).check, nullptr);
    EXPECT_EQ(form->panel(PanelId::speed).display->objectName(), "spdd");
    EXPECT_EQ(form->panel(PanelId::app).name->text(), "ATP");
    EXPECT_EQ(form->panel(PanelId::o2b2s1).name->text(), "O2");
}

TEST_F(Window, UntickedBoxStaysUntickedAcrossScreens) {
    loadMenuTexts();
    ValuePanel& rpm = form->panel(PanelId::rpm);
    rpm.check->setChecked(false);
    EXPECT_FALSE(rpm.ticked());
    for (ScreenState s :
         {ScreenState::startScreen, ScreenState::connectScreen, ScreenState::startScreen}) {
        goToState(s);
        runTicks(1);
    }
    EXPECT_FALSE(rpm.ticked());
    EXPECT_TRUE(form->panel(PanelId::ect).ticked());
}

TEST_F(Window, LampPictureIsAnOrangeEngineOnBlack) {
    const QPixmap picture = form->mili->pixmap();
    ASSERT_EQ(picture.size(), QSize(66, 45));
    const QImage image = picture.toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    int orange = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 100 && c.green() < 180 && c.blue() < 50) ++orange;
        }
    EXPECT_GT(orange, 200);
}

TEST(Charset, UpperHalfFollowsTheFontsCharacterSet) {
    struct Case {
        const char* bytes;
        Charset charset;
        const char* utf8;
    };
    const Case cases[] = {
        {"OK", Charset::turkish, "OK"},
        {"\xFD\xFE\xF0", Charset::turkish, "ışğ"},
        {"\xDD\xDE\xD0", Charset::turkish, "İŞĞ"},
        {"\xFD\xFE\xF0", Charset::western, "ýþð"},
        {"\x80\x93", Charset::western, "€“"},
        {"\xE9\xFC", Charset::turkish, "éü"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeText(c.bytes, c.charset), QString::fromUtf8(c.utf8)) << c.utf8;
}
