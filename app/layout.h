// Builds the controls of the main window from the layout tables.
#pragma once

class TForm1;

// Every control of the window, in stacking order, with its start settings.
void buildWindow(TForm1& form);
// The 22 value panels, children of the value area Panel3.
void buildValuePanels(TForm1& form);
