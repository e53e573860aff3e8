#pragma once

class TFormKivch;

// Binds the option controls of the archive and extract pages (and the settings pages' controls of
// the same family) to the model in state.options: a user's change goes into the model and runs
// the control's handler; a change of the model shows in the control. Once, after the design made
// the controls.
void BindOptionWidgets(TFormKivch& form);
// Shows every bound control as the model has it.
void RefreshOptionWidgets(TFormKivch& form);
