// Measuring rendered beeper sound: zero crossings, envelopes, spectra, and the notes of a
// timeline as heard: how the tests and the sound benchmark hear what the synth renders.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "platform/beeper.h"

namespace measure {

constexpr double PI = 3.14159265358979323846;

inline double frame_of(std::int64_t ms, int rate) {
    return static_cast<double>(ms) * rate / 1000.0;
}

// The signal between its samples, by windowed-sinc interpolation (the rendered sound is
// band-limited, so this is the sound itself).
inline double value_at(const std::vector<float>& x, double t) {
    constexpr int W = 32;
    auto m = static_cast<long>(std::floor(t));
    double sum = 0;
    for (long k = m - W + 1; k <= m + W; ++k) {
        if (k < 0 || k >= static_cast<long>(x.size())) continue;
        double d = t - static_cast<double>(k);
        double sinc = d == 0 ? 1.0 : std::sin(PI * d) / (PI * d);
        double w = 0.5 + 0.5 * std::cos(PI * d / W); // Hann over the taps
        sum += x[static_cast<std::size_t>(k)] * sinc * w;
    }
    return sum;
}

// Zero crossings of x between frames `from` and `to`, to a small fraction of a sample, where
// the sound is louder than `floor` (gate ramps and DC-blocker tails are not crossings).
inline std::vector<double> zero_crossings(const std::vector<float>& x, long from, long to,
                                          double floor) {
    std::vector<double> found;
    from = std::max(from, 0L);
    to = std::min(to, static_cast<long>(x.size()) - 1);
    for (long n = from; n < to; ++n) {
        double a = x[static_cast<std::size_t>(n)], b = x[static_cast<std::size_t>(n + 1)];
        if (!((a < 0 && b >= 0) || (a >= 0 && b < 0))) continue;
        if (std::max(std::fabs(a), std::fabs(b)) < floor) continue;
        double lo = static_cast<double>(n), hi = lo + 1, vlo = value_at(x, lo);
        for (int i = 0; i < 30; ++i) {
            double mid = 0.5 * (lo + hi), v = value_at(x, mid);
            if ((v < 0) == (vlo < 0)) {
                lo = mid;
                vlo = v;
            } else {
                hi = mid;
            }
        }
        found.push_back(0.5 * (lo + hi));
    }
    return found;
}

// Pitch of a steady tone from its zero crossings (two a period).
inline double pitch_of(const std::vector<double>& crossings, int rate) {
    if (crossings.size() < 3) return 0;
    double span = crossings.back() - crossings.front();
    return 0.5 * static_cast<double>(crossings.size() - 1) / span * rate;
}

// Blackman window of n taps, summing to 1.
inline std::vector<double> blackman(int n) {
    std::vector<double> w(static_cast<std::size_t>(n));
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        double a = 2 * PI * i / (n - 1);
        w[static_cast<std::size_t>(i)] = 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2 * a);
        sum += w[static_cast<std::size_t>(i)];
    }
    for (double& v : w) v /= sum;
    return w;
}

// The amplitude of the component near `hz`, frame by frame: the sound shifted down by `hz`
// and smoothed by a symmetric window, so that the half-way points of its rise and fall stay
// where the gate's are. The window is as short as the square's other harmonics allow.
inline std::vector<double> envelope(const std::vector<float>& x, double hz, int rate) {
    int taps = static_cast<int>(std::ceil(2.0 * rate / hz)) | 1;
    std::vector<double> w = blackman(taps);
    std::vector<std::complex<double>> shifted(x.size());
    for (std::size_t n = 0; n < x.size(); ++n)
        shifted[n] = static_cast<double>(x[n]) *
                     std::polar(1.0, -2 * PI * hz * static_cast<double>(n) / rate);
    std::vector<double> env(x.size());
    int half = taps / 2;
    for (long n = 0; n < static_cast<long>(x.size()); ++n) {
        std::complex<double> sum = 0;
        for (int k = -half; k <= half; ++k) {
            long i = n + k;
            if (i < 0 || i >= static_cast<long>(x.size())) continue;
            sum += shifted[static_cast<std::size_t>(i)] * w[static_cast<std::size_t>(k + half)];
        }
        env[static_cast<std::size_t>(n)] = 2 * std::abs(sum);
    }
    return env;
}

// Where `env` passes `level` (rising or falling) nearest to `guess`, between frames, or -1.
inline double crossing_near(const std::vector<double>& env, double level, double guess,
                            long reach) {
    auto g = static_cast<long>(guess);
    double best = -1;
    for (long n = std::max(0L, g - reach); n < g + reach && n + 1 < static_cast<long>(env.size());
         ++n) {
        double a = env[static_cast<std::size_t>(n)] - level;
        double b = env[static_cast<std::size_t>(n + 1)] - level;
        if ((a < 0) == (b < 0)) continue;
        double t = static_cast<double>(n) + a / (a - b);
        if (best < 0 || std::fabs(t - guess) < std::fabs(best - guess)) best = t;
    }
    return best;
}

// In-place radix-2 FFT.
inline void fft(std::vector<std::complex<double>>& a) {
    std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> wl = std::polar(1.0, -2 * PI / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (std::size_t j = 0; j < len / 2; ++j) {
                std::complex<double> u = a[i + j], v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// Power spectrum (bins 0..n/2) of n samples from `start`, through a 4-term Blackman-Harris
// window, whose side lobes lie 92 dB down.
inline std::vector<double> power_spectrum(const std::vector<float>& x, std::size_t start,
                                          std::size_t n) {
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < n; ++i) {
        double t = 2 * PI * static_cast<double>(i) / static_cast<double>(n);
        double w =
            0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        a[i] = w * (start + i < x.size() ? x[start + i] : 0.0f);
    }
    fft(a);
    std::vector<double> p(n / 2 + 1);
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = std::norm(a[i]);
    return p;
}

inline double decibels(double power_ratio) {
    return 10 * std::log10(power_ratio + 1e-300);
}

// Power in the bins from `lo_hz` up to `hi_hz`.
inline double band_power(const std::vector<double>& p, double lo_hz, double hi_hz, int rate) {
    double bin_hz = static_cast<double>(rate) / (2.0 * static_cast<double>(p.size() - 1));
    double sum = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        double f = static_cast<double>(i) * bin_hz;
        if (f >= lo_hz && f < hi_hz) sum += p[i];
    }
    return sum;
}

// Where the gate opening (or closing) near frame `at` is half open. The wave a few periods
// into the note (or before its end), where the gate is wide open, shows what the gate has let
// through: their ratio is the gate itself. Only samples where the wave stands well away from
// its edges count; a line through the gate's middle gives its half-way point. -1 when the
// note is too short to tell.
inline double gate_crossing(const std::vector<float>& x, double at, double hz, int rate,
                            bool opening) {
    double period = rate / hz;
    double reach = 14;                                     // past the gate's ramp
    double shift = std::ceil(2 * reach / period) * period; // whole periods away
    if (!opening) shift = -shift;
    double top = 0;
    for (double n = at + shift - period; n < at + shift + period; n += 1)
        top = std::max(top, std::fabs(value_at(x, n)));
    double sn = 0, sg = 0, snn = 0, sng = 0;
    int count = 0;
    for (auto n = static_cast<long>(std::floor(at - reach)); n <= static_cast<long>(at + reach);
         ++n) {
        if (n < 0 || n >= static_cast<long>(x.size())) continue;
        double open = value_at(x, static_cast<double>(n) + shift);
        if (std::fabs(open) < 0.6 * top) continue;
        double g = x[static_cast<std::size_t>(n)] / open;
        if (g < 0.1 || g > 0.9) continue;
        auto t = static_cast<double>(n);
        sn += t;
        sg += g;
        snn += t * t;
        sng += t * g;
        ++count;
    }
    if (count < 2) return -1;
    double slope = (count * sng - sn * sg) / (count * snn - sn * sn);
    double base = (sg - slope * sn) / count;
    return (0.5 - base) / slope;
}

// ---- The notes of a timeline, as heard ----

// A note as the timeline asks for it: one pitch from one event to the next.
struct Note {
    double start, end; // frames
    int divisor;
    bool gated_start, gated_end; // bounded by the gate (silence), not by a pitch change
};

inline std::vector<Note> notes_of(const std::vector<BeeperEvent>& timeline, int rate) {
    std::vector<Note> notes;
    bool on = false;
    for (const BeeperEvent& ev : timeline) {
        double f = frame_of(ev.time_ms, rate);
        if (on) {
            notes.back().end = f;
            notes.back().gated_end = !ev.on;
        }
        if (ev.on) notes.push_back({f, f, ev.divisor, !on, false});
        on = ev.on;
    }
    // Notes of no length are not heard (a tune's closing tone at once silenced).
    std::erase_if(notes, [](const Note& n) { return n.end <= n.start; });
    return notes;
}

// The instants at which the ideal beeper's square switches (its counter's phase passes a
// half cycle), its counter running from phase 0 at frame 0 at the lowest pitch, through every
// pitch and silence of the timeline. Only those inside notes, `margin` frames from a gate.
inline std::vector<double> ideal_edges(const std::vector<BeeperEvent>& timeline, int rate,
                                       double margin) {
    std::vector<double> edges;
    double phase = 0, at = 0; // phase in half cycles at frame `at`
    double hz = beeper_pitch(BEEPER_MAX_DIVISOR);
    bool on = false;
    double gate_open = 0;
    auto run_to = [&](double to, bool closing) {
        double rate_half = 2 * hz / rate; // half cycles a frame
        double k = std::floor(phase) + 1;
        for (;; k += 1) {
            double t = at + (k - phase) / rate_half;
            if (t >= to) break;
            if (on && t >= gate_open + margin && (!closing || t <= to - margin)) edges.push_back(t);
        }
        phase += (to - at) * rate_half;
        at = to;
    };
    for (std::size_t i = 0; i < timeline.size(); ++i) {
        const BeeperEvent& ev = timeline[i];
        double f = frame_of(ev.time_ms, rate);
        run_to(f, on && !ev.on);
        if (ev.on && !on) gate_open = f;
        if (ev.on) hz = beeper_pitch(ev.divisor);
        on = ev.on;
    }
    return edges;
}

// How far the sound's zero crossings stand from the ideal beeper's edges, in frames: the
// largest miss, and how many edges have no crossing (or crossings no edge) near them.
struct EdgeMatch {
    double worst = 0;
    long unmatched = 0;
    long edges = 0;
};

inline EdgeMatch match_edges(const std::vector<double>& ideal, const std::vector<double>& found,
                             double reach) {
    EdgeMatch m;
    m.edges = static_cast<long>(ideal.size());
    std::size_t j = 0;
    for (double e : ideal) {
        while (j < found.size() && found[j] < e - reach) ++j;
        if (j < found.size() && std::fabs(found[j] - e) <= reach) {
            m.worst = std::max(m.worst, std::fabs(found[j] - e));
            ++j;
        } else {
            ++m.unmatched;
        }
    }
    return m;
}

// A note as measured: its pitch from the crossings within it, and where its ends lie — at the
// half-way points of the gate for notes bounded by silence (measured on the envelope when
// the note is long enough for one), at the meeting of the counter's phase lines before and
// after a clear pitch change. Unmeasurable quantities are left at -1.
struct HeardNote {
    Note asked;
    double hz = -1;
    double start = -1, end = -1;
};

inline std::vector<HeardNote> hear_notes(const std::vector<float>& x,
                                         const std::vector<BeeperEvent>& timeline, int rate,
                                         double level) {
    std::vector<Note> notes = notes_of(timeline, rate);
    std::vector<HeardNote> heard;
    std::vector<double> crossings = zero_crossings(x, 0, static_cast<long>(x.size()), 0.2 * level);
    // Phase offset (half cycles) of each note's line: index of crossing minus 2 f t.
    struct Line {
        double offset = 0;
        int count = 0;
        long first = -1;
    };
    std::vector<Line> lines(notes.size());
    std::size_t c = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const Note& n = notes[i];
        HeardNote h{n};
        double hz = beeper_pitch(n.divisor);
        double margin_start = n.gated_start ? 12 : 2, margin_end = n.gated_end ? 12 : 2;
        while (c < crossings.size() && crossings[c] < n.start + margin_start) ++c;
        std::size_t first = c;
        while (c < crossings.size() && crossings[c] <= n.end - margin_end) ++c;
        std::vector<double> within(crossings.begin() + static_cast<long>(first),
                                   crossings.begin() + static_cast<long>(c));
        if (within.size() >= 3) h.hz = pitch_of(within, rate);
        Line& line = lines[i];
        line.first = static_cast<long>(first);
        for (std::size_t j = 0; j < within.size(); ++j) {
            line.offset += static_cast<double>(first + j) - 2 * hz * within[j] / rate;
            ++line.count;
        }
        if (line.count) line.offset /= line.count;
        // Ends at a gate: where the gate is half open.
        if (n.gated_start) h.start = gate_crossing(x, n.start, hz, rate, true);
        if (n.gated_end) h.end = gate_crossing(x, n.end, hz, rate, false);
        heard.push_back(h);
    }
    // Ends at a pitch change: where the phase lines of the notes on either side meet.
    for (std::size_t i = 0; i + 1 < notes.size(); ++i) {
        const Note &a = notes[i], &b = notes[i + 1];
        if (a.gated_end || b.start != a.end || !lines[i].count || !lines[i + 1].count) continue;
        double fa = 2 * beeper_pitch(a.divisor) / rate, fb = 2 * beeper_pitch(b.divisor) / rate;
        if (std::fabs(fa - fb) < 0.1 * std::max(fa, fb)) continue; // lines too nearly parallel
        double t = (lines[i + 1].offset - lines[i].offset) / (fa - fb);
        heard[i].end = t;
        heard[i + 1].start = t;
    }
    return heard;
}

} // namespace measure
