/*
 * Maps a schedule kind to the panels, repeat limits and required ticks of its page, starting from
 * the struct's defaults, and corrects an end date that precedes the start.
 */
#include "options/ScheduleLayout.h"

ScheduleKindLayout LayoutForScheduleKind(int kind) {
    ScheduleKindLayout layout;
    switch (kind) {
    case 0:
        layout.repeatPanel = true;
        layout.unitText = kScheduleHoursText;
        layout.repeatMaximum = 24;
        break;
    case 1:
        layout.repeatPanel = true;
        layout.unitText = kScheduleDaysText;
        layout.repeatMaximum = 365;
        break;
    case 2:
        layout.repeatPanel = true;
        layout.weekPanel = true;
        layout.unitText = kScheduleWeeksText;
        layout.repeatMaximum = 52;
        layout.needsTickedDay = true;
        break;
    case 3:
        layout.monthPanel = true;
        layout.needsTickedMonth = true;
        break;
    case 4:
        break;
    default: // on start, on login, or no kind: no start time
        layout.startTime = false;
    }
    return layout;
}

// Comparing plain numbers works because yyyymmdd values sort in date order; equal dates pass
// unchanged.
int EndDateNotBeforeStart(int startDate, int endDate) {
    return endDate < startDate ? startDate : endDate;
}
