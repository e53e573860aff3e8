#pragma once

#include <string>

class TFormKivch;

// The console and schedule sub-pages of the archive and extract pages: the schedule controls the
// design does not make, and the handlers of both sub-pages.

// Makes the missing schedule controls and connects the handlers; once, when the window is made.
void InstallScriptSubPages(TFormKivch& form);

// The schedule kind of the archive (extract) page lays out its sub-page.
void schedaddscheduleChange(TFormKivch& form);
void SchedAddscheduleExtChange(TFormKivch& form);
// "Add schedule" is enabled only while a day (a month) of the page's group is ticked.
void UpdateWeekScheduleChecks(TFormKivch& form);
void UpdateWeekScheduleChecksExt(TFormKivch& form);
void UpdateMonthScheduleChecks(TFormKivch& form);
void UpdateMonthScheduleChecksExt(TFormKivch& form);

// The TAR pipe settings on their check boxes; "Launch task" is disabled while a pipe is on.
void ApplyTarPipeOption(TFormKivch& form);
void ApplyUntarPipeOption(TFormKivch& form);

// The task name of the schedule sub-page, from the archive's name ("Archive_NAME") or
// "Extract_1"; shown whenever the sub-page is.
void SetScheduleName(TFormKivch& form, bool isExtract);

// Saves the page's script in "Scheduled scripts/" and registers it with the user's crontab.
void ScheduleScript(TFormKivch& form, bool isExtract);
