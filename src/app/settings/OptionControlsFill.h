#pragma once

class TFormKivch;

// Puts the settings into the controls that show them (menu checks, lists, check boxes, edit
// fields, captions) without running the controls' handlers; FillingOptionControls is set while it
// runs. After a configuration load everything is set, the option model's controls included; a
// refresh after an option handler leaves the option model's controls to the model, whose handlers
// keep them and their twins in step.
void SetOptionsControls(TFormKivch& form, bool optionModelToo);
// After an option handler stored a setting: every mirror of it shows it again.
void RefreshOptionsControls(TFormKivch& form);
