// The built-in functions that make, take apart and format time values, the duration functions,
// and the MONNAMES, DAYNAMES and WEEKSTART statements. Time values are seconds since
// 1970-01-01 00:00 UTC, read and written as 64-bit integer texts, so dates after 2038 work.

#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <utility>

#include "engine/CalendarTime.h"
#include "engine/ProgramEnvironment.h"
#include "engine/TimeTextParser.h"
#include "foundation/StringList.h"
#include "foundation/TextItem.h"
#include "foundation/TextString.h"
#include "language/Actions.h"

namespace {

// The picture used by TimestampAction and Timeformat2Action, neither of which pops a format of its
// own.
constexpr const char* kDefaultTimestampFormat = "YYYY-MM-DD hh:mm:ss";
// Stands in for the format option of TIME when that option is empty. Only a TIME with exactly one
// argument uses it, since two or more arguments are read as numbers.
constexpr const char* kDefaultTimeFormat = "*Y*M*D*h*m*s*";
// Sizes the number array in TimeAction and bounds its loop, so a seventh argument and later ones
// are ignored. TimeFromNumbers reads up to index 5, so the two must change together.
constexpr int32_t kMaxTimeArguments = 6;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kSecondsPerMinute = 60;

int64_t CurrentTimeValue() {
    return static_cast<int64_t>(std::time(nullptr));
}

// The integer reading of the operand, as PopNumber reads it but 64 bits wide.
int64_t PopTimeValue(Action& action) {
    return Action::Truncated64(action.PopWholeNumber());
}

// The value goes out as integer digits and not through a double, which could not hold every one
// from 2^53 on: 9223372036854775807, the upper limit Multiply can return, keeps its last digit.
void PushTimeValue(Action& action, int64_t value) {
    TextString text;
    text.AppendInt64(value);
    action.PushText(std::move(text));
}

// The product, or the nearest end of the 64-bit range when it does not fit.
int64_t Multiply(int64_t value, int64_t factor) {
    int64_t product = 0;
    // The builtin reports overflow instead of running into undefined signed arithmetic.
    // 200000000000000 days times 86400 would be about 1.7e19, above the limit of about 9.2e18, so
    // equal signs give the maximum; with a negative day count the signs differ and the minimum
    // results. A zero operand cannot overflow and never reaches the sign test.
    if (__builtin_mul_overflow(value, factor, &product)) {
        return (value < 0) == (factor < 0) ? std::numeric_limits<int64_t>::max()
                                           : std::numeric_limits<int64_t>::min();
    }
    return product;
}

// The calendar is state of the run, handed out by reference: the time set by one function stays in
// it until another sets it, next to the week start and the month and day names.
CalendarTime& CalendarOf(ActionEnvironment& environment) {
    return ProgramEnvironment::Of(environment).GetCalendar();
}

// Sets the current time from the operand and returns the calendar.
CalendarTime& PopIntoCalendar(Action& action, ActionEnvironment& environment) {
    CalendarTime& calendar = CalendarOf(environment);
    // The getters chained onto the returned calendar read this time, so it has to be set before
    // any of them runs.
    calendar.SetTimeValue(PopTimeValue(action));
    return calendar;
}

// The result of TIME with one argument: the text read by the format.
int64_t TimeFromText(CalendarTime& calendar, const TextString& text, const TextString& format) {
    const TimeTextParser::Parts parts = TimeTextParser::Parse(text, format, calendar);
    // The year goes in before the day of the year, whose date depends on it: day 60 is 29 February
    // in 2024 but 1 March in 2023.
    calendar.SetYear(parts.year);
    // A day of the year settles month and day together, so the parsed month and day are then left
    // out.
    if (parts.hasDayOfYear) {
        calendar.SetDayOfYear(parts.dayOfYear);
    } else {
        calendar.SetMonth(parts.month);
        calendar.SetDay(parts.day);
    }
    calendar.SetHour(parts.hour);
    calendar.SetMinute(parts.minute);
    calendar.SetSecond(parts.second);
    return calendar.GetTimeValue();
}

// The result of TIME with two to six numbers: a date of the current time of day, a date and
// time, or a duration.
int64_t TimeFromNumbers(CalendarTime& calendar, const int32_t* numbers, int32_t count) {
    // Widened to 64 bits before the multiplications: 1000000 hours are 3600000000 seconds, more
    // than an int32_t holds.
    const int64_t a = numbers[0];
    const int64_t b = numbers[1];
    switch (count) {
        case 2:
            // From 1900 on the first number is a year and the second a day of that year, at the
            // time of day already in the calendar. Below that they are hours and minutes: 1 and 30
            // give 5400.
            if (a > 1899) {
                calendar.SetYear(numbers[0]);
                calendar.SetDayOfYear(numbers[1]);
                return calendar.GetTimeValue();
            }
            return a * kSecondsPerHour + b * kSecondsPerMinute;
        case 3:
            // Here the first number counts as a year only from 1971 on. Otherwise the three are
            // hours, minutes and seconds: 1, 30 and 15 give 5415.
            if (a > 1970) {
                calendar.SetYear(numbers[0]);
                calendar.SetMonth(numbers[1]);
                calendar.SetDay(numbers[2]);
                return calendar.GetTimeValue();
            }
            return a * kSecondsPerHour + b * kSecondsPerMinute + numbers[2];
        default:
            // Four to six numbers have no duration reading; a first number below 1900 gives 0 and
            // leaves the calendar as it was.
            if (a < 1900) {
                return 0;
            }
            calendar.SetYear(numbers[0]);
            calendar.SetMonth(numbers[1]);
            calendar.SetDay(numbers[2]);
            calendar.SetHour(numbers[3]);
            // A minute or second not given keeps the calendar's value, which TimeAction has set
            // from the current time.
            if (count >= 5) {
                calendar.SetMinute(numbers[4]);
            }
            if (count >= 6) {
                calendar.SetSecond(numbers[5]);
            }
            return calendar.GetTimeValue();
    }
}

}  // namespace

void NowAction::Perform(ActionEnvironment& /*environment*/) {
    PushTimeValue(*this, CurrentTimeValue());
}

void TimestampAction::Perform(ActionEnvironment& environment) {
    TextString text;
    CalendarOf(environment).FormatTimeValue(CurrentTimeValue(), kDefaultTimestampFormat, text);
    PushText(std::move(text));
}

void TimeformatAction::Perform(ActionEnvironment& environment) {
    // The format is the last argument and so lies on top of the stack; it must be popped before
    // the time value.
    TextString format;
    PopText(format);
    const int64_t value = PopTimeValue(*this);
    TextString text;
    CalendarOf(environment).FormatTimeValue(value, format.GetText(), text);
    PushText(std::move(text));
}

void Timeformat2Action::Perform(ActionEnvironment& environment) {
    const int64_t value = PopTimeValue(*this);
    TextString text;
    CalendarOf(environment).FormatTimeValue(value, kDefaultTimestampFormat, text);
    PushText(std::move(text));
}

// TIME takes a varying number of arguments, so they are gathered in a list instead of being popped
// together: this action begins the list, TimeExpressionAction adds one text per argument, and
// TimeAction counts, reads and ends it.
void TimeStartAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment::Of(environment).BeginTimeArguments();
}

void TimeExpressionAction::Perform(ActionEnvironment& environment) {
    TextString text;
    // Kept as text, because a single argument is read by the format and only several are read as
    // numbers.
    PopText(text);
    ProgramEnvironment::Of(environment).AddTimeArgument(text);
}

void TimeAction::Perform(ActionEnvironment& environment) {
    TextString format;
    format = environment.TakeText(OptionIndex::TimeFormAction);
    if (format.IsEmpty()) {
        format = kDefaultTimeFormat;
    }
    ProgramEnvironment& program = ProgramEnvironment::Of(environment);
    CalendarTime& calendar = program.GetCalendar();
    int32_t numbers[kMaxTimeArguments] = {};
    int32_t count = 0;
    TextString single;
    if (const StringList* arguments = program.GetTimeArguments()) {
        for (const ListItem* item = arguments->GetFirst();
             item != nullptr && count < kMaxTimeArguments; item = item->GetNext(), ++count) {
            const char* text = static_cast<const TextItem*>(item)->GetText();
            numbers[count] = Action::Truncated(Action::ReadReal(text));
            // Only the one-argument form needs the original text, so just the first is kept.
            if (count == 0) {
                single = text;
            }
        }
    }
    // The list is ended only after the loop has read its items, and before the result is made, so
    // every path through TIME closes it.
    program.EndTimeArguments();
    // Fields that the arguments do not set come from this moment, so it must precede both
    // conversions. Without it they would come from whatever time an earlier function left in the
    // calendar.
    calendar.SetTimeValue(CurrentTimeValue());
    // Stays 0 when there is no argument list or it is empty.
    int64_t result = 0;
    if (count == 1) {
        result = TimeFromText(calendar, single, format);
    } else if (count > 1) {
        result = TimeFromNumbers(calendar, numbers, count);
    }
    PushTimeValue(*this, result);
}

void YearAction::Perform(ActionEnvironment& environment) {
    PushPaddedInteger(PopIntoCalendar(*this, environment).GetYear(), 4);
}

void MonthAction::Perform(ActionEnvironment& environment) {
    PushPaddedInteger(PopIntoCalendar(*this, environment).GetMonth(), 2);
}

void DayAction::Perform(ActionEnvironment& environment) {
    PushPaddedInteger(PopIntoCalendar(*this, environment).GetDay(), 2);
}

void HourAction::Perform(ActionEnvironment& environment) {
    PushPaddedInteger(PopIntoCalendar(*this, environment).GetHour(), 2);
}

void MinuteAction::Perform(ActionEnvironment& environment) {
    PushPaddedInteger(PopIntoCalendar(*this, environment).GetMinute(), 2);
}

void SecondAction::Perform(ActionEnvironment& environment) {
    PushPaddedInteger(PopIntoCalendar(*this, environment).GetSecond(), 2);
}

// Three places, since a day of the year goes up to 366.
void JuldayAction::Perform(ActionEnvironment& environment) {
    PushPaddedInteger(PopIntoCalendar(*this, environment).GetDayOfYear(), 3);
}

void WeekdayAction::Perform(ActionEnvironment& environment) {
    PushInteger(PopIntoCalendar(*this, environment).GetWeekdayNumber());
}

void WeekAction::Perform(ActionEnvironment& environment) {
    // The call needs somewhere to put the week's year; WEEK drops it and WeekyearAction returns
    // it.
    int32_t weekYear = 0;
    PushInteger(PopIntoCalendar(*this, environment).GetWeekNumber(weekYear));
}

void WeekyearAction::Perform(ActionEnvironment& environment) {
    int32_t weekYear = 0;
    // Called for the year it writes into weekYear, not for the week number. GetYear would not do,
    // as a week at the turn of the year can belong to the neighbouring year.
    PopIntoCalendar(*this, environment).GetWeekNumber(weekYear);
    PushInteger(weekYear);
}

void WeekfirstAction::Perform(ActionEnvironment& environment) {
    const int32_t week = PopNumber();
    const int32_t year = PopNumber();
    const int64_t first = CalendarOf(environment).GetFirstDayOfWeek(year, week);
    // Zero or less is answered with false, so a week that begins at or before 1970-01-01 00:00 UTC
    // gives no time value.
    if (first <= 0) {
        PushBool(false);
    } else {
        PushTimeValue(*this, first);
    }
}

void WeekstartFunctionAction::Perform(ActionEnvironment& environment) {
    PushInteger(CalendarOf(environment).GetWeekStart());
}

// The setting stays in the run's calendar, the same one WEEK, WEEKYEAR and WEEKFIRST ask.
void WeekstartAction::Perform(ActionEnvironment& environment) {
    CalendarOf(environment).SetWeekStart(PopNumber());
}

// The operand is made whole before it is multiplied, so a fraction of a day is lost and not turned
// into hours; 2 gives 172800. HOURS and MINUTES work the same way, and a product too large stops
// at the 64-bit limit.
void DaysAction::Perform(ActionEnvironment& /*environment*/) {
    PushTimeValue(*this, Multiply(PopTimeValue(*this), kSecondsPerDay));
}

void HoursAction::Perform(ActionEnvironment& /*environment*/) {
    PushTimeValue(*this, Multiply(PopTimeValue(*this), kSecondsPerHour));
}

void MinutesAction::Perform(ActionEnvironment& /*environment*/) {
    PushTimeValue(*this, Multiply(PopTimeValue(*this), kSecondsPerMinute));
}

// No factor is needed; the operand is only brought to a whole 64-bit number.
void SecondsAction::Perform(ActionEnvironment& /*environment*/) {
    PushTimeValue(*this, PopTimeValue(*this));
}

void HhmmssAction::Perform(ActionEnvironment& /*environment*/) {
    TextString text;
    PopText(text);
    // Parsed by a static function, so unlike yymmddAction it neither reads nor changes the run's
    // calendar.
    PushTimeValue(*this, CalendarTime::ParseHhmmss(text));
}

void yymmddAction::Perform(ActionEnvironment& environment) {
    TextString text;
    PopText(text);
    PushTimeValue(*this, CalendarOf(environment).ParseYymmdd(text));
}

void MonnamesAction::Perform(ActionEnvironment& environment) {
    PushText(CalendarOf(environment).GetMonthNames().GetText());
}

void DaynamesAction::Perform(ActionEnvironment& environment) {
    PushText(CalendarOf(environment).GetDayNames().GetText());
}

// Replaces the names in the calendar that TIME and the formatting functions also work with, so the
// change outlasts this statement.
void SetMonnamesAction::Perform(ActionEnvironment& environment) {
    TextString names;
    PopText(names);
    CalendarOf(environment).SetMonthNames(names);
}

void SetDaynamesAction::Perform(ActionEnvironment& environment) {
    TextString names;
    PopText(names);
    CalendarOf(environment).SetDayNames(names);
}
