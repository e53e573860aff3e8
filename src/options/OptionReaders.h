#pragma once

#include "options/OptionsModel.h"

#include <functional>
#include <string>

// The option controls of the archive and extract pages with their items and start values, and the
// settings pages' controls whose readers belong to the same family.
void AddArchiveOptionControls(OptionControls& controls);
void AddExtractOptionControls(OptionControls& controls);

// Gives every control with a reader or choice routine its handler; each handler builds its
// context when it runs.
void InstallOptionHandlers(OptionControls& controls, std::function<OptionsContext()> context);

// Puts the stored settings into the option controls and brings the dependent controls into line,
// without storing anything that was not already stored.
void LoadOptionControlsFromSettings(OptionsContext& context);

// A one-control reader: stores the control into its option and applies its effect. Controls
// without a reader do nothing.
void ReadOptionControl(OptionsContext& context, const std::string& name);

// Readers and choice routines with effects on other controls.
void ApplyFormatChoice(OptionsContext& context);
void ApplySplitChoice(OptionsContext& context);
void ApplySevenZipMethodChoice(OptionsContext& context);
void ApplyArchiveCipherChoice(OptionsContext& context);
void ApplyQuadVariantChoice(OptionsContext& context);
void ApplyPaqVariantChoice(OptionsContext& context);
void ApplyArcFunctionChoice(OptionsContext& context);
void ApplyKdfChoice(OptionsContext& context);
void ReadCheckBoxrelative(OptionsContext& context);

// The eight workload captions of the Kiv key derivation for scrypt (0), Hybrid (1) or PBKDF2 (2).
std::vector<std::string> KdfWorkloadCaptions(int kdf, const std::string& defaultText,
                                             const std::string& roundsText);

// The main window's caption on the extract page.
std::string GetExtractNamingCaption(OptionsContext& context);

// The page snapshots: taken when a page is shown, written back on Cancel.
void ReadAddOptions(OptionsContext& context);
void ApplyAddOptionsToGui(OptionsContext& context);
void ReadExtractOptions(OptionsContext& context);
void ApplyExtractOptionsToGui(OptionsContext& context);
