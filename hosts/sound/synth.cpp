#include "hosts/sound/synth.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double PI = 3.14159265358979323846;
// The DC blocker's corner: low enough to keep the 37.5 Hz square square.
constexpr double DC_CORNER_HZ = 5.0;
// The band-limited step: a Kaiser-windowed sinc cut off at this fraction of the sample rate.
// With 64 taps its stop band (90 dB down) begins at 0.425, below the Nyquist frequency, so no
// switch of the square folds back.
constexpr double STEP_CUTOFF = 0.38;
constexpr double STEP_BAND_TOP = 0.425;
constexpr double KAISER_BETA = 9.0;
constexpr int STEP_OVERSAMPLE = 512;
constexpr int STEP_TABLE = 2 * SYNTH_STEP_HALF * STEP_OVERSAMPLE + 1;
// A pitch this close to the Nyquist frequency has no harmonic to draw it with.
constexpr double MAX_STEP = 0.4;

double bessel_i0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

// The band-limited unit step minus the ideal one, from -SYNTH_STEP_HALF to +SYNTH_STEP_HALF
// samples around the switch: what must be added to the plain square around each switch.
struct StepTable {
    std::array<double, STEP_TABLE> residue{};
    StepTable() {
        // Integrate the windowed sinc finely into the table itself, then normalise so that the
        // step ends at 1 and keep only what differs from the ideal step. No second table: at
        // this size it would not fit a small thread stack (the web build's is 64 KiB).
        double sum = 0, norm = bessel_i0(KAISER_BETA);
        auto kernel = [&](double x) {
            double r = x / SYNTH_STEP_HALF;
            if (std::fabs(r) >= 1) return 0.0;
            double sinc = x == 0 ? 2 * STEP_CUTOFF : std::sin(2 * PI * STEP_CUTOFF * x) / (PI * x);
            return sinc * bessel_i0(KAISER_BETA * std::sqrt(1 - r * r)) / norm;
        };
        double h = 1.0 / STEP_OVERSAMPLE;
        double previous = kernel(-SYNTH_STEP_HALF);
        for (int i = 1; i < STEP_TABLE; ++i) {
            double x = -SYNTH_STEP_HALF + i * h, k = kernel(x);
            // Simpson's rule over each step of the table, through its midpoint.
            sum += h / 6 * (previous + 4 * kernel(x - h / 2) + k);
            residue[static_cast<std::size_t>(i)] = sum;
            previous = k;
        }
        for (int i = 0; i < STEP_TABLE; ++i) {
            double x = -SYNTH_STEP_HALF + i * h;
            double ideal = x >= 0 ? 1.0 : 0.0;
            residue[static_cast<std::size_t>(i)] =
                residue[static_cast<std::size_t>(i)] / sum - ideal;
        }
        residue[STEP_TABLE / 2] = 0.5 - 1.0; // exactly halfway at the switch itself
    }
};

const StepTable& step_table() {
    static const StepTable table;
    return table;
}

// The residue at x samples from a switch, between the table's points.
double residue_at(const StepTable& t, double x) {
    double pos = (x + SYNTH_STEP_HALF) * STEP_OVERSAMPLE;
    if (pos <= 0 || pos >= STEP_TABLE - 1) return 0.0;
    auto i = static_cast<std::size_t>(pos);
    double frac = pos - static_cast<double>(i);
    // Either side of the switch the ideal step jumps: interpolate each side on its own.
    if (i == STEP_TABLE / 2 - 1 && frac > 0) {
        double right = t.residue[i + 1] + 1.0; // the band-limited step itself is smooth
        return t.residue[i] + (right - t.residue[i]) * frac;
    }
    return t.residue[i] + (t.residue[i + 1] - t.residue[i]) * frac;
}

double& ring_at(SynthState& s, std::int64_t k) {
    return s.ring[static_cast<std::size_t>(k & (SYNTH_RING - 1))];
}

// The square switches by `jump` at frame t: the step's tails go onto the samples around it.
void add_switch(SynthState& s, double t, double jump) {
    const StepTable& table = step_table();
    auto first = static_cast<std::int64_t>(std::ceil(t - SYNTH_STEP_HALF));
    auto last = static_cast<std::int64_t>(std::floor(t + SYNTH_STEP_HALF));
    for (std::int64_t k = first; k <= last; ++k)
        ring_at(s, k) += jump * residue_at(table, static_cast<double>(k) - t);
}

// The plain square's level at the counter's phase.
double level_of(const SynthState& s) {
    if (s.muted) return 0.0;
    return s.phase < 0.5 ? 1.0 : -1.0;
}

// Runs the counter from frame a to frame b at the current pitch, switching at each half
// cycle on the way. The square's level at frame `written` is already on the ring, so a switch
// that rounding would put there goes just after it.
void run_counter(SynthState& s, double a, double b, double written) {
    double after = std::nextafter(written, b + 1.0);
    if (s.muted) {
        s.phase += s.step * (b - a);
        s.phase -= std::floor(s.phase);
        return;
    }
    for (;;) {
        double target = s.phase < 0.5 ? 0.5 : 1.0;
        double reach = s.phase + s.step * (b - a);
        if (reach < target) {
            s.phase = reach;
            return;
        }
        double t = std::clamp(a + (target - s.phase) / s.step, after, b);
        s.phase = target == 1.0 ? 0.0 : 0.5;
        add_switch(s, t, s.phase == 0.0 ? 2.0 : -2.0);
        a = t;
    }
}

void set_pitch(SynthState& s, int divisor) {
    s.divisor = divisor;
    s.step = beeper_pitch(divisor) / s.sample_rate;
    s.muted = s.step > MAX_STEP;
}

// The gate opens or closes around output frame `centre`.
void add_ramp(SynthState& s, double centre, int sign) {
    if (s.ramp_count == SYNTH_MAX_RAMPS) {
        // Too many at once to matter: the oldest ramp ends now.
        s.gate_base += s.ramps[0].sign;
        std::copy(s.ramps.begin() + 1, s.ramps.end(), s.ramps.begin());
        --s.ramp_count;
    }
    s.ramps[static_cast<std::size_t>(s.ramp_count++)] = {centre, sign};
}

// Moves the counter from frame n - 1 to frame n, taking each event at its exact instant on
// the way; then the square's level at n goes onto the ring.
void advance(SynthState& s, std::int64_t n) {
    // The counter starts at phase 0 at frame 0.
    double to = static_cast<double>(n), from = n == 0 ? to : to - 1.0;
    while (s.tail < s.head) {
        const SynthEvent& ev = s.queue[static_cast<std::size_t>(s.tail % SYNTH_QUEUE)];
        if (ev.frame > to) break;
        ++s.tail;
        double at = std::max(ev.frame, from);
        run_counter(s, from, at, to - 1.0);
        from = at;
        if (ev.on) {
            double before = level_of(s);
            set_pitch(s, ev.divisor);
            if (level_of(s) != before) add_switch(s, at, level_of(s) - before);
        }
        if (ev.on != s.gate_on) {
            s.gate_on = ev.on;
            // The ramp sits where the event's samples leave, well after now.
            add_ramp(s, at + SYNTH_STEP_HALF, ev.on ? 1 : -1);
        }
    }
    run_counter(s, from, to, to - 1.0);
    ring_at(s, n) += level_of(s);
}

// The rising half of a gate ramp, x samples from its centre: 0 before, 1 after, a raised
// cosine in between.
double ramp_at(double x, double half) {
    if (x <= -half) return 0.0;
    if (x >= half) return 1.0;
    return 0.5 - 0.5 * std::cos(PI * (x + half) / (2.0 * half));
}

double gate_at(SynthState& s, std::int64_t n) {
    double now = static_cast<double>(n);
    double g = s.gate_base;
    int kept = 0;
    for (int i = 0; i < s.ramp_count; ++i) {
        SynthRamp r = s.ramps[static_cast<std::size_t>(i)];
        double x = now - r.centre;
        if (x >= s.half_ramp) {
            s.gate_base += r.sign;
            g += r.sign;
        } else {
            g += r.sign * ramp_at(x, s.half_ramp);
            s.ramps[static_cast<std::size_t>(kept++)] = r;
        }
    }
    s.ramp_count = kept;
    return std::clamp(g, 0.0, 1.0);
}

} // namespace

double synth_band_top(int sample_rate) {
    return STEP_BAND_TOP * sample_rate;
}

SynthState synth_start(int sample_rate) {
    step_table(); // built now, not in the audio callback
    SynthState s;
    s.sample_rate = sample_rate;
    s.half_ramp = std::max(2.0, std::round(sample_rate / 6000.0));
    s.dc_pole = std::exp(-2.0 * PI * DC_CORNER_HZ / sample_rate);
    set_pitch(s, BEEPER_MAX_DIVISOR);
    return s;
}

double synth_frame_of(std::int64_t ms, int sample_rate) {
    return static_cast<double>(ms) * sample_rate / 1000.0;
}

bool synth_push(SynthState& s, const SynthEvent& ev) {
    if (s.head - s.tail >= SYNTH_QUEUE) return false;
    s.queue[static_cast<std::size_t>(s.head++ % SYNTH_QUEUE)] = ev;
    return true;
}

int synth_lookahead(const SynthState&) {
    return 1;
}

void synth_render(SynthState& s, float* out, int count) {
    for (int i = 0; i < count; ++i) {
        std::int64_t n = s.frame;
        advance(s, n);
        // The sample leaving now is the counter's frame n - SYNTH_STEP_HALF: every switch
        // that reaches it has been drawn.
        double& square = ring_at(s, n - SYNTH_STEP_HALF);
        double g = gate_at(s, n);
        double x = g * SYNTH_LEVEL * square;
        square = 0.0;
        double y = x - s.dc_in + s.dc_pole * s.dc_out;
        if (std::fabs(y) < 1e-20) y = 0.0; // no denormals in a long silence
        s.dc_in = x;
        s.dc_out = y;
        out[i] = static_cast<float>(y);
        s.frame = n + 1;
    }
}

TimelineRenderer::TimelineRenderer(int sample_rate, Sink sink, int chunk)
    : state_(std::make_unique<SynthState>(synth_start(sample_rate))), sink_(std::move(sink)),
      sample_rate_(sample_rate), chunk_(std::max(chunk, 1)), ahead_(synth_lookahead(*state_)) {}

void TimelineRenderer::add(const BeeperEvent& event) {
    if (stopped_) return; // nothing more is drawn: nothing more is kept
    waiting_.push_back({synth_frame_of(event.time_ms, sample_rate_), event.on, event.divisor});
    render();
}

void TimelineRenderer::end_at(std::int64_t end_ms) {
    auto frames = static_cast<std::int64_t>(
        std::llround(synth_frame_of(std::max<std::int64_t>(end_ms, 0), sample_rate_)));
    // The first SYNTH_STEP_HALF samples come before the counter's frame 0.
    total_ = frames + SYNTH_STEP_HALF;
}

bool TimelineRenderer::finish(std::int64_t end_ms) {
    end_at(end_ms);
    finished_ = true;
    render();
    return !stopped_;
}

// Renders buffer by buffer for as long as what each buffer needs is known: once every event
// is in, or while the last event handed over lies beyond the buffer (every later one does
// too). The decisions are those of rendering the whole timeline at once.
void TimelineRenderer::render() {
    while (!stopped_) {
        std::int64_t end = done_ + chunk_;
        if (total_ >= 0) {
            if (done_ >= total_) return;
            end = std::min(total_, end);
        }
        if (!finished_ &&
            (waiting_.empty() || waiting_.back().frame < static_cast<double>(end + ahead_)))
            return;
        // Hand over every event the buffer needs; when the queue is full, render only as far
        // as the events already handed over allow, and go on.
        while (done_ < end && !stopped_) {
            while (!waiting_.empty()) {
                if (waiting_.front().frame >= static_cast<double>(end + ahead_)) break;
                if (!synth_push(*state_, waiting_.front())) break;
                waiting_.pop_front();
            }
            std::int64_t upto = end;
            if (!waiting_.empty()) {
                auto limit = static_cast<std::int64_t>(std::floor(waiting_.front().frame)) - ahead_;
                upto = std::clamp(limit, done_ + 1, end);
            }
            put(upto - done_);
        }
    }
}

// The next `count` samples to the sink, without the SYNTH_STEP_HALF that lead the counter.
void TimelineRenderer::put(std::int64_t count) {
    while (count > 0 && !stopped_) {
        const auto n = static_cast<int>(std::min<std::int64_t>(count, buffer_.size()));
        synth_render(*state_, buffer_.data(), n);
        const std::int64_t skip = std::clamp<std::int64_t>(SYNTH_STEP_HALF - done_, 0, n);
        done_ += n;
        count -= n;
        if (n > skip && !sink_(buffer_.data() + skip, static_cast<std::size_t>(n - skip)))
            stopped_ = true;
    }
}

std::vector<float> synth_render_timeline(const std::vector<BeeperEvent>& timeline,
                                         std::int64_t end_ms, int sample_rate, int chunk) {
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(
        std::max<double>(0.0, synth_frame_of(std::max<std::int64_t>(end_ms, 0), sample_rate) + 1)));
    TimelineRenderer renderer(
        sample_rate,
        [&out](const float* samples, std::size_t count) {
            out.insert(out.end(), samples, samples + count);
            return true;
        },
        chunk);
    renderer.end_at(end_ms);
    for (const BeeperEvent& event : timeline) renderer.add(event);
    renderer.finish(end_ms);
    return out;
}
