#include "hosts/headless/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/live/end_signals.h"
#include "platform/pc.h"

HeadlessHost::HeadlessHost(std::time_t calendar_start) : calendar_start_(calendar_start) {
    speech_subscribe(&speech_);
}

HeadlessHost::~HeadlessHost() {
    speech_unsubscribe(&speech_);
}

void HeadlessHost::set_keep_speech(bool keep) {
    if (keep)
        speech_subscribe(&speech_);
    else
        speech_unsubscribe(&speech_);
}

void HeadlessHost::add_bytes(std::string_view bytes, std::int64_t wait_ms) {
    ScriptKey key;
    key.bytes = std::string(bytes);
    key.wait_ms = wait_ms;
    script_.push_back(std::move(key));
}

void HeadlessHost::add_pc_key(int key_number, std::int64_t wait_ms) {
    ScriptKey key;
    key.pc_key = key_number;
    key.wait_ms = wait_ms;
    script_.push_back(std::move(key));
}

void HeadlessHost::check_limit() {
    if (time_limit_ms_ > 0 && now_ > time_limit_ms_) throw ScriptEnded{};
}

void HeadlessHost::wait_until(std::int64_t deadline_ms) {
    now_ = std::max(now_, deadline_ms);
    check_limit();
}

std::time_t HeadlessHost::calendar_now() {
    return calendar_start_ + static_cast<std::time_t>(now_ / 1000);
}

namespace {

// The signal mask to go back to when a file write ends.
sigset_t signals_before_write;

} // namespace

void HeadlessHost::file_write_begins() {
    signals_before_write = hold_end_signals();
}

void HeadlessHost::file_write_ends() {
    release_end_signals(signals_before_write);
}

std::int64_t HeadlessHost::next_key_due() const {
    return script_done() ? -1 : keyboard().last_taken_ms + script_[next_].wait_ms;
}

void HeadlessHost::set_key_source(std::function<bool()> more) {
    more_keys_ = std::move(more);
    top_up();
}

void HeadlessHost::top_up() {
    while (more_keys_ && next_ >= script_.size()) {
        let_go_ += script_.size();
        script_.clear();
        next_ = 0;
        if (!more_keys_()) more_keys_ = nullptr;
    }
}

void HeadlessHost::deliver() {
    const ScriptKey& key = script_[next_++];
    if (key.screen_before && on_screen) on_screen(now_);
    if (on_deliver) on_deliver(key);
    if (key.pc_key)
        keyboard_press_pc_key(key.pc_key);
    else
        keyboard_type(key.bytes);
    top_up();
}

void HeadlessHost::wait_for_key() {
    if (on_key_request) on_key_request();
    if (script_done()) throw ScriptEnded{};
    std::int64_t arrival = keyboard().last_taken_ms + script_[next_].wait_ms;
    now_ = std::max(now_, arrival);
    deliver();
}

void HeadlessHost::poll_keys() {
    if (on_key_request) on_key_request();
    check_limit();
    if (script_done()) {
        if (now_ >= keyboard().last_taken_ms + end_wait_ms_) throw ScriptEnded{};
        return;
    }
    if (keyboard().last_taken_ms + script_[next_].wait_ms <= now_) deliver();
}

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

bool parse_calendar_offset(std::string_view text, std::time_t& result, bool& has_offset,
                           int& offset_s) {
    has_offset = false;
    offset_s = 0;
    std::size_t blank = text.rfind(' ');
    if (blank != std::string_view::npos && blank + 6 == text.size() &&
        (text[blank + 1] == '+' || text[blank + 1] == '-')) {
        int digits[4];
        for (int i = 0; i < 4; ++i) {
            char c = text[blank + 2 + static_cast<std::size_t>(i)];
            if (c < '0' || c > '9') return false;
            digits[i] = c - '0';
        }
        int hours = digits[0] * 10 + digits[1], minutes = digits[2] * 10 + digits[3];
        if (hours > 14 || minutes > 59) return false;
        offset_s = (hours * 3600 + minutes * 60) * (text[blank + 1] == '-' ? -1 : 1);
        has_offset = true;
        text = text.substr(0, blank);
    }
    if (!has_offset) return parse_calendar(text, result);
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

std::string calendar_text(std::time_t when) {
    std::tm fields{};
    localtime_r(&when, &fields);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &fields);
    return text;
}

void use_utc_offset(int offset_s) {
    // A POSIX zone of a fixed offset: its sign counts west, so UTC+09:00 is "<+0900>-09:00".
    int east = offset_s < 0 ? -offset_s : offset_s;
    char zone[40];
    std::snprintf(zone, sizeof zone, "<%c%02d%02d>%c%02d:%02d", offset_s < 0 ? '-' : '+',
                  east / 3600, east / 60 % 60, offset_s < 0 ? '+' : '-', east / 3600,
                  east / 60 % 60);
    setenv("TZ", zone, 1);
    tzset();
}

int run_headless(Host& host, const std::function<void()>& game) {
    pc_reset();
    set_host(&host);
    int status = 0;
    try {
        game();
    } catch (const ProgramEnd& end) {
        status = end.status;
    } catch (const ScriptEnded&) {
        status = 3;
    }
    // Text written after the last wait is heard too.
    speech_cut();
    return status;
}
