/*
 * Decides polling from the check box, a null one counting as ticked.
 */
#include "panels.h"

#include <QCheckBox>

bool ValuePanel::ticked() const {
    return check == nullptr || check->isChecked();
}
