#include "context.h"

#include <QWidget>

#include "controls/dmatrix.h"

namespace diag {

void showMenuGroup(StepContext& context, int group) {
    const auto first = static_cast<std::size_t>(4 * (group - 1));
    const auto& lines = context.screen.menuLines;
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i]->setValue(context.state.menuTexts.at(first + i));
}

void setMenuColor(Screen& screen, TColor color) {
    for (TDotMatrix5x7* line : screen.menuLines) line->setOnColor(color);
}

void repaintNow(Screen& screen) {
    screen.window->repaint();
}

}  // namespace diag
