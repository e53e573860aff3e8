#pragma once

#include <string>
#include <vector>

// Language texts of the repeat units.
inline constexpr int kScheduleHoursText = 459;
inline constexpr int kScheduleDaysText = 454;
inline constexpr int kScheduleWeeksText = 483;

// The schedule sub-page's layout for a schedule kind (the index of the kind list: 0 hourly,
// 1 daily, 2 weekly, 3 monthly, 4 once, 5 on start, 6 on login).
struct ScheduleKindLayout {
    bool repeatPanel = false;      // "Every" N hours, days or weeks
    bool weekPanel = false;        // the day boxes
    bool monthPanel = false;       // the month boxes and the day list
    bool startTime = true;         // the start hour and minute
    int unitText = 0;              // the language text of the repeat unit; 0 none
    int repeatMaximum = 1;         // the largest repeat count
    bool needsTickedDay = false;   // "Add schedule" waits for a ticked day
    bool needsTickedMonth = false; // ... or a ticked month
};
ScheduleKindLayout LayoutForScheduleKind(int kind);

// The end date a date change leaves: never before the start date (dates as yyyymmdd numbers).
int EndDateNotBeforeStart(int startDate, int endDate);
