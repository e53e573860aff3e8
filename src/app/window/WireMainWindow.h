#pragma once

class TFormKivch;

// The main window's controls connected to what each wing does with them, in the order the wings
// rely on (later steps use what earlier ones made).
void WireMainWindow(TFormKivch& form);
