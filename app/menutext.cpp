#include "menutext.h"

#include <QLabel>
#include <QPushButton>
#include <array>

#include "Unit1.h"
#include "charset.h"
#include "diag/textfile.h"

namespace {

// Lines 18 to 39: hints of the value panels' name labels.
constexpr int firstHintLine = 18;
using enum PanelId;
constexpr std::array<PanelId, 22> hintPanels{
    egr,  ect,  baro,   fli,   adv,   map, app, ltft1, rpm,    iat,    speed,
    load, dtcc, o2b2s1, ltft2, stft1, maf, frp, stft2, o2b1s2, o2b2s2, o2b1s1,
};

// Lines 42 to 70: six groups of four menu texts, each group followed by an ignored line.
constexpr int firstMenuLine = 42;
constexpr int menuGroupStride = 5;
constexpr int menuGroupCount = 6;

QString captionText(const QWidget& control, const std::string& text) {
    return decodeText(text, charsetOf(control));
}

void setCaption(QPushButton& button, const std::string& text) {
    button.setText(captionText(button, text));
}

// Labels size themselves to their caption.
void setCaption(QLabel& label, const std::string& text) {
    label.setText(captionText(label, text));
    label.adjustSize();
}

// A hint is shown as written, even when it looks like markup.
void setHint(QLabel& label, const std::string& text) {
    QString hint = decodeText(text, Charset::western);
    if (Qt::mightBeRichText(hint)) hint = QStringLiteral("<qt>") + hint.toHtmlEscaped();
    label.setToolTip(hint);
}

bool applyCaptionLine(TForm1& form, int line, const std::string& text) {
    switch (line) {
        case 5:
            setCaption(*form.tamam, text);
            break;
        case 6:
            setCaption(*form.geri, text);
            setCaption(*form.geribut, text);
            break;
        case 7:
            setCaption(*form.cik, text);
            break;
        case 8:
            setCaption(*form.silbut, text);
            break;
        case 9:
            setCaption(*form.obdtip, text);
            break;
        case 10:
            setCaption(*form.bendiz, text);
            break;
        case 11:
            setCaption(*form.prot, text);
            break;
        case 12:
            setCaption(*form.chip, text);
            break;
        case 13:
            setCaption(*form.ffzi, text);
            break;
        case firstPanelTextLine:
            setCaption(*form.ileribut, text);
            break;
        default:
            return false;
    }
    return true;
}

bool applyHintLine(TForm1& form, int line, const std::string& text) {
    int index = line - firstHintLine;
    if (index < 0 || index >= static_cast<int>(hintPanels.size())) return false;
    setHint(*form.panel(hintPanels[static_cast<std::size_t>(index)]).name, text);
    return true;
}

bool applyMenuTextLine(AppState& state, int line, const std::string& text) {
    int offset = line - firstMenuLine;
    if (offset < 0) return false;
    int group = offset / menuGroupStride;
    int row = offset % menuGroupStride;
    if (group >= menuGroupCount || row >= 4) return false;
    state.menuTexts[static_cast<std::size_t>(group * 4 + row)] = text;
    return true;
}

// Lines 72 on: the wording of the trouble-code panel's pages.
bool applyPanelTextLine(AppState& state, int line, const std::string& text) {
    const int index = line - firstPanelTextLine;
    if (index < 0 || index >= static_cast<int>(panelTextCount)) return false;
    state.panelTexts.lines[static_cast<std::size_t>(index)] = text;
    return true;
}

void openChosenPort(TForm1& form) {
    if (const auto index = form.state.chosenPort()) form.link.port().openPort(*index);
}

}  // namespace

void applyMenuLine(TForm1& form, int line, const std::string& text) {
    if (line == 2) {
        // An empty line has no digit: no port is chosen.
        form.state.portDigit = text.empty() ? '\0' : text.front();
    } else if (line == 14) {
        form.state.dtcTemplate = text;
    } else if (line > menuTextLineCount) {
        applyCaptionLine(form, line, text);
        applyPanelTextLine(form.state, line, text);
    } else if (!applyCaptionLine(form, line, text) && !applyHintLine(form, line, text)) {
        applyMenuTextLine(form.state, line, text);
    }
}

void loadMenuTextsStep(TForm1& form) {
    // Exit is there even when the file cannot be read.
    form.cik->show();
    {
        TextFile file(menuTextFileName);
        for (int line = 1; line <= menuTextLineCount; ++line)
            applyMenuLine(form, line, file.readLine());
        // The lines after them were added later: a file that ends first keeps the built-in
        // wording of those it lacks.
        for (int line = menuTextLineCount + 1; line <= lastMenuTextLine && !file.eof(); ++line)
            applyMenuLine(form, line, file.readLine());
    }
    openChosenPort(form);
    form.state.screenState = ScreenState::startScreen;
}
