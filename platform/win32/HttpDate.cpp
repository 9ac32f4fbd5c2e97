/*
 * Turns the text of an HTTP date header into a Windows file time, or into no value when the text
 * does not fit. Fields splits the text into words, ParseHttpDate drops a leading weekday name and
 * then tries the day-first layouts and the month-first layout in turn, each filling a Moment.
 * ToFileTime then checks every part's range and counts 100 ns units from 1601 by the Gregorian
 * calendar. The weekday only has to be a known name and is not compared with the date.
 */
#include "platform/win32/HttpDate.h"

#include <array>
#include <string>
#include <vector>

namespace dovani::win32 {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 7> kLongDays = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

struct Moment {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Commas and the dashes of RFC 850 dates only separate fields.
std::vector<std::string_view> Fields(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t start = std::string_view::npos;
    // The loop runs one past the end so that a field reaching the end is still closed, and runs of
    // separators yield no empty fields: "Sun, 06-Nov-94" gives "Sun", "06", "Nov", "94".
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool separator = i == text.size() || text[i] == ' ' || text[i] == '\t' ||
                               text[i] == ',' || text[i] == '-';
        if (separator && start != std::string_view::npos) {
            fields.push_back(text.substr(start, i - start));
            start = std::string_view::npos;
        } else if (!separator && start == std::string_view::npos) {
            start = i;
        }
    }
    return fields;
}

// Digits only, with no sign; callers allow at most four digits, so the value cannot overflow an
// int.
std::optional<int> Number(std::string_view field, std::size_t minDigits, std::size_t maxDigits) {
    if (field.size() < minDigits || field.size() > maxDigits) return std::nullopt;
    int value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

template <std::size_t N>
bool IsOneOf(std::string_view field, const std::array<std::string_view, N>& names) {
    for (const auto name : names)
        if (field == name) return true;
    return false;
}

std::optional<int> MonthOf(std::string_view field) {
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (field == kMonths[i]) return static_cast<int>(i) + 1;
    return std::nullopt;
}

bool ReadClock(std::string_view field, Moment& m) {
    // Only the layout is checked here ("08:49:37"); ToFileTime later rejects an hour above 23 or a
    // minute above 59.
    if (field.size() != 8 || field[2] != ':' || field[5] != ':') return false;
    const auto h = Number(field.substr(0, 2), 2, 2), mi = Number(field.substr(3, 2), 2, 2),
               s = Number(field.substr(6, 2), 2, 2);
    if (!h || !mi || !s) return false;
    m.hour = *h;
    m.minute = *mi;
    m.second = *s;
    return true;
}

// Two-digit years of RFC 850 dates: the century that puts the year nearest to today's.
int FullYear(int year, std::size_t digits) {
    if (digits != 2) return year;
    // For example, 94 becomes 1994 and 69 becomes 2069.
    return year < 70 ? 2000 + year : 1900 + year;
}

// "06 Nov 1994 08:49:37 GMT" and "06-Nov-94 08:49:37 GMT".
bool ReadDayFirst(const std::vector<std::string_view>& f, Moment& m) {
    // A weekday-stripped "06 Nov 1994 08:49:37 GMT" gives exactly these five fields, with the zone
    // last.
    if (f.size() != 5 || f[4] != "GMT") return false;
    const auto day = Number(f[0], 1, 2), month = MonthOf(f[1]), year = Number(f[2], 2, 4);
    // A year must have two or four digits; three digits match neither layout.
    if (!day || !month || !year || f[2].size() == 3) return false;
    m.day = *day;
    m.month = *month;
    m.year = FullYear(*year, f[2].size());
    return ReadClock(f[3], m);
}

// "Nov  6 08:49:37 1994".
bool ReadMonthFirst(const std::vector<std::string_view>& f, Moment& m) {
    if (f.size() != 4) return false;
    const auto month = MonthOf(f[0]), day = Number(f[1], 1, 2), year = Number(f[3], 4, 4);
    if (!month || !day || !year) return false;
    m.day = *day;
    m.month = *month;
    m.year = *year;
    return ReadClock(f[2], m);
}

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int year, int month) {
    constexpr std::array<int, 12> kLength = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The caller must have checked that month is 1 to 12, or the table index goes out of range.
    return month == 2 && IsLeap(year) ? 29 : kLength[static_cast<std::size_t>(month - 1)];
}

// Days from 1601-01-01 to the date (proleptic Gregorian).
std::int64_t DaysSince1601(int year, int month, int day) {
    std::int64_t days = 0;
    const std::int64_t y = year - 1601;
    // Adds the leap days in the whole years before `year`: for 1605, y is 4 and the sum is 4 * 365
    // + 1 = 1461, counting 1604.
    days += y * 365 + y / 4 - y / 100 + y / 400;
    for (int mo = 1; mo < month; ++mo) days += DaysIn(year, mo);
    return days + day - 1;
}

// A leap second reads as the second before it; the largest year a system time holds is 30827.
std::optional<std::uint64_t> ToFileTime(Moment m) {
    if (m.year < 1601 || m.year > 30827 || m.month < 1 || m.month > 12) return std::nullopt;
    if (m.day < 1 || m.day > DaysIn(m.year, m.month)) return std::nullopt;
    if (m.hour > 23 || m.minute > 59 || m.second > 60) return std::nullopt;
    // ToFileTime takes its Moment by value, so this clamp touches only its own copy.
    if (m.second == 60) m.second = 59;
    const std::int64_t seconds =
        DaysSince1601(m.year, m.month, m.day) * 86400 + m.hour * 3600 + m.minute * 60 + m.second;
    // The year check keeps seconds from going negative, so the cast keeps the value; 10,000,000
    // units of 100 ns make one second.
    return static_cast<std::uint64_t>(seconds) * 10000000ULL;
}

}  // namespace

std::optional<std::uint64_t> ParseHttpDate(std::string_view text) {
    auto fields = Fields(text);
    if (fields.empty()) return std::nullopt;
    if (!IsOneOf(fields.front(), kDays) && !IsOneOf(fields.front(), kLongDays)) return std::nullopt;
    fields.erase(fields.begin());
    Moment m;
    // The day-first reading needs five fields and the month-first one four, so at most one of them
    // can succeed.
    if (!ReadDayFirst(fields, m) && !ReadMonthFirst(fields, m)) return std::nullopt;
    return ToFileTime(m);
}

}  // namespace dovani::win32
