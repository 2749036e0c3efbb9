// The calendar of the headless host: local times as scripts and recordings write them, and the
// time zone a recording was made in, taken up again to replay it.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>

#include "hosts/headless/headless.h"

namespace {

// The fields of "YYYY-MM-DD HH:MM:SS"; false when the text is not of that form.
bool read_calendar_fields(std::string_view text, std::tm& fields) {
    int year, month, day, hour, minute, second;
    char tail;
    std::string copy(text);
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                    &second, &tail) != 6)
        return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return false;
    fields = std::tm{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return true;
}

// mktime and timegm carry a day or an hour out of range into the next one; a time that does
// not come back as written is no time of the calendar.
bool same_time(const std::tm& back, const std::tm& written) {
    return back.tm_year == written.tm_year && back.tm_mon == written.tm_mon &&
           back.tm_mday == written.tm_mday && back.tm_hour == written.tm_hour &&
           back.tm_min == written.tm_min && back.tm_sec == written.tm_sec;
}

// An offset from UTC as a recording writes it: +HHMM, or +HHMMSS where the zone's offset has
// seconds (local mean time, before the zones of hours); east of UTC is +.
bool read_offset(std::string_view text, int& offset_s) {
    if ((text.size() != 5 && text.size() != 7) || (text[0] != '+' && text[0] != '-')) return false;
    int fields[3] = {0, 0, 0};
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        fields[(i - 1) / 2] = fields[(i - 1) / 2] * 10 + (text[i] - '0');
    }
    if (fields[0] > 15 || fields[1] > 59 || fields[2] > 59) return false;
    offset_s = (fields[0] * 3600 + fields[1] * 60 + fields[2]) * (text[0] == '-' ? -1 : 1);
    return true;
}

std::string offset_text(long offset_s) {
    const long east = (offset_s < 0 ? -offset_s : offset_s) % 86400;
    char text[64];
    if (east % 60 == 0)
        std::snprintf(text, sizeof text, "%c%02ld%02ld", offset_s < 0 ? '-' : '+', east / 3600,
                      east / 60 % 60);
    else
        std::snprintf(text, sizeof text, "%c%02ld%02ld%02ld", offset_s < 0 ? '-' : '+', east / 3600,
                      east / 60 % 60, east % 60);
    return text;
}

// Where this machine keeps its zones' rules.
constexpr std::string_view ZONE_FOLDER = "/usr/share/zoneinfo/";

} // namespace

bool parse_calendar(std::string_view text, std::time_t& result) {
    std::tm written{};
    if (!read_calendar_fields(text, written)) return false;
    std::tm fields = written;
    result = std::mktime(&fields);
    if (result == static_cast<std::time_t>(-1)) return false;
    std::tm back{};
    localtime_r(&result, &back);
    return same_time(back, written);
}

bool safe_zone_name(std::string_view name) {
    // The time-zone database names its zones "Area/Place" (and a few "Area/Region/Place", or a
    // bare "UTC" or "EST5EDT"): parts of letters, digits, '_', '-' and '+', each begun by a
    // letter. Nothing of that form is a path from the root or up a folder, nor the C
    // library's ":FILE" or a rule of its own, so the name can only ever be looked up in the
    // zone folder.
    if (name.empty() || name.size() > ZONE_NAME_MAX) return false;
    bool part_begins = true;
    for (char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (part_begins) {
            if (!letter) return false;
            part_begins = false;
        } else if (c == '/') {
            part_begins = true;
        } else if (!letter && !(c >= '0' && c <= '9') && c != '_' && c != '-' && c != '+') {
            return false;
        }
    }
    return !part_begins;
}

bool parse_calendar_offset(std::string_view text, std::time_t& result, bool& has_offset,
                           int& offset_s, std::string* zone, bool* zone_refused) {
    has_offset = false;
    if (zone_refused) *zone_refused = false;
    offset_s = 0;
    if (zone) zone->clear();
    // "DATE TIME", then perhaps an offset, then perhaps the zone's name.
    std::size_t date_end = text.find(' ');
    date_end = date_end == std::string_view::npos ? text.size() : text.find(' ', date_end + 1);
    if (date_end == std::string_view::npos || date_end == text.size())
        return parse_calendar(text, result);
    std::string_view rest = text.substr(date_end + 1);
    text = text.substr(0, date_end);
    const std::size_t blank = rest.find(' ');
    if (!read_offset(rest.substr(0, blank), offset_s)) return false;
    has_offset = true;
    if (blank != std::string_view::npos) {
        const std::string_view name = rest.substr(blank + 1);
        if (!safe_zone_name(name)) {
            if (zone_refused) *zone_refused = true;
            return false;
        }
        if (zone) *zone = std::string(name);
    }
    // Read as UTC, then moved by the offset: no time zone of this machine comes into it.
    std::tm written{};
    if (!read_calendar_fields(text, written)) return false;
    std::tm fields = written;
    std::time_t utc = timegm(&fields);
    std::tm back{};
    gmtime_r(&utc, &back);
    if (!same_time(back, written)) return false;
    result = utc - offset_s;
    return true;
}

std::string local_zone_name() {
    std::string name;
    if (const char* tz = std::getenv("TZ")) {
        // POSIX: an empty TZ is UTC; a leading colon asks for a zone by its name.
        name = *tz ? tz : "UTC0";
        if (name[0] == ':') name.erase(0, 1);
    } else {
        char target[PATH_MAX];
        const ssize_t length = readlink("/etc/localtime", target, sizeof target - 1);
        if (length > 0) {
            name.assign(target, static_cast<std::size_t>(length));
            const std::size_t at = name.find("zoneinfo/");
            name = at == std::string::npos ? "" : name.substr(at + 9);
        }
        if (name.empty()) {
            std::ifstream file("/etc/timezone");
            std::getline(file, name);
        }
    }
    if (name.starts_with(ZONE_FOLDER)) name.erase(0, ZONE_FOLDER.size());
    return safe_zone_name(name) ? name : std::string();
}

std::string calendar_text(std::time_t when) {
    std::tm fields{};
    localtime_r(&when, &fields);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S ", &fields);
    std::string line = text + offset_text(fields.tm_gmtoff);
    const std::string zone = local_zone_name();
    if (!zone.empty()) line += " " + zone;
    return line;
}

void use_utc_offset(int offset_s) {
    // A POSIX zone of a fixed offset: its sign counts west, so UTC+09:00 is "<+0900>-09:00".
    const int east = offset_s < 0 ? -offset_s : offset_s;
    char zone[48];
    std::snprintf(zone, sizeof zone, "<%c%02d%02d>%c%02d:%02d:%02d", offset_s < 0 ? '-' : '+',
                  east / 3600, east / 60 % 60, offset_s < 0 ? '+' : '-', east / 3600,
                  east / 60 % 60, east % 60);
    setenv("TZ", zone, 1);
    tzset();
}

bool use_recorded_zone(const std::string& zone, std::time_t when, int offset_s) {
    // Only a zone's file in the zone folder, named by its whole path, so that no TZDIR and no
    // other file of the name is read in its place.
    const std::string file = std::string(ZONE_FOLDER) + zone;
    struct stat found {};
    if (!zone.empty() && safe_zone_name(zone) && stat(file.c_str(), &found) == 0 &&
        S_ISREG(found.st_mode)) {
        setenv("TZ", (":" + file).c_str(), 1);
        tzset();
        // A zone this machine does not know reads as UTC: its offset at the start gives it away.
        std::tm fields{};
        if (localtime_r(&when, &fields) && fields.tm_gmtoff == offset_s) return true;
    }
    use_utc_offset(offset_s);
    return zone.empty();
}
