// A live host for tests, driven like a real one: keys at real-time-like moments, late
// wake-ups and now and then a stall.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "hosts/headless/headless.h"
#include "hosts/live/live_host.h"
#include "platform/keyboard.h"

// A game's process ended under it, as by a closed terminal.
struct CutOff {};

// A host driven like a real one: keys arrive at moments of their own, often while the game
// draws or pauses, wake-ups come a little late, and now and then the machine stalls.
class FakeLiveHost : public LiveHost {
  public:
    FakeLiveHost(unsigned seed, int key_count) : random_(seed) {
        static const char* const KEYS[] = {"1", "5", "9",    "3",    "\r", "\r",       " ", " ",
                                           " ", ".", "\x08", "\x1b", "a",  "\x82\xa0", "0", "7"};
        std::int64_t at = 0;
        for (int i = 0; i < key_count; ++i) {
            int kind = pick(100);
            at += kind < 40 ? pick(40) : kind < 85 ? 40 + pick(700) : 700 + pick(9000);
            Arrival a;
            a.at = at;
            if (pick(12) == 0)
                a.pc_key = PC_KEY_HELP;
            else if (pick(30) == 0)
                a.pc_key = 1 + pick(KEY_NUMBER_COUNT);
            else
                a.bytes = KEYS[pick(sizeof KEYS / sizeof KEYS[0])];
            arrivals_.push_back(a);
        }
    }

    std::int64_t now_ms() override { return wall_; }
    std::time_t calendar_now() override { return 0; } // the recording host keeps the calendar
    std::int64_t calendar_ms() override { return 0; }
    bool keeps_records() const override { return true; } // the test reads them after the run
    void wait_until(std::int64_t) override { ADD_FAILURE() << "the game's clock is not ours"; }
    std::int64_t wait_live_until(std::int64_t deadline_ms) override {
        wall_ = std::max(wall_, deadline_ms) + lateness();
        gather();
        return wall_;
    }
    // The process is cut off (its terminal closed) at the first wait or look at or after
    // this time of its clock: `CutOff` is thrown.
    std::int64_t cut_at = -1;
    bool cut_at_prompt = false; // the cut came while the game waited for a key
    void wait_for_key() override {}
    void poll_keys() override {}
    void wait_for_input() override {
        if (waiting_.empty() && next_ < arrivals_.size())
            wall_ = std::max(wall_, arrivals_[next_].at) + pick(3);
        cut_at_prompt = true;
        gather();
        cut_at_prompt = false;
    }
    void read_input() override {
        // Every key has been taken: the run ends at the game's next look, as a script's does.
        if (next_ >= arrivals_.size() && waiting_.empty()) throw ScriptEnded{};
        wall_ += pick(2); // the game's own work between looks takes a moment
        gather();
    }
    bool take_input(int& pc_key, std::string& bytes) override {
        if (waiting_.empty()) return false;
        pc_key = waiting_.front().pc_key;
        bytes = waiting_.front().bytes;
        waiting_.pop_front();
        return true;
    }

  private:
    struct Arrival {
        std::int64_t at = 0;
        int pc_key = 0;
        std::string bytes;
    };
    int pick(std::size_t n) { return static_cast<int>(random_() % n); }
    std::int64_t lateness() {
        int kind = pick(1000);
        return kind < 5 ? 260 + pick(2000) : kind < 300 ? pick(4) : 0;
    }
    void gather() {
        if (cut_at >= 0 && wall_ >= cut_at) throw CutOff{};
        while (next_ < arrivals_.size() && arrivals_[next_].at <= wall_)
            waiting_.push_back(arrivals_[next_++]);
    }
    std::mt19937 random_;
    std::vector<Arrival> arrivals_;
    std::size_t next_ = 0;
    std::deque<Arrival> waiting_;
    std::int64_t wall_ = 0;
};
