// q7-sim's pictures: --png writes each printed screen as the renderer draws it, --apng the
// whole run, each screen at its own virtual time.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "game/start.h"
#include "hosts/pixels/pixels.h"
#include "tests/bench.h"
#include "tests/png_decode.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path dir;
    Scratch() {
        std::string name = (fs::temp_directory_path() / "q7-pictures-XXXXXX").string();
        if (!mkdtemp(name.data())) ADD_FAILURE() << "mkdtemp failed";
        dir = name;
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

struct SimRun {
    int status = -1;
    std::string out, err;
};

SimRun run_sim(const Scratch& scratch, const std::string& options, const std::string& script) {
    fs::path keys = scratch.dir / "keys.txt";
    std::ofstream(keys, std::ios::binary) << script;
    std::string command = std::string(Q7_BINARY_DIR) + "/q7-sim " + options + " --script '" +
                          keys.string() + "' -- 3 2>'" + (scratch.dir / "err.txt").string() + "'";
    SimRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream err(scratch.dir / "err.txt");
    run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return run;
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<long long> screen_times(const std::string& out) {
    std::vector<long long> times;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("--- screen at ", 0) == 0) times.push_back(std::stoll(line.substr(14)));
    return times;
}

std::vector<std::uint8_t> dots_of(const PixelImage& image) {
    return {&image.index[0][0], &image.index[0][0] + PIXEL_WIDTH * PIXEL_HEIGHT};
}

// Three players: the names, a bet, the spin; a screen printed at the bet prompt, one while
// the ball runs and the one the run ends on. A printed screen is the one standing when the
// key after it is taken, and each stands a while before that key comes.
constexpr const char* SCRIPT = "key ENTER\nkey SPACE\nkey SPACE\nkey SPACE\nscreen\nwait 1000\n"
                               "type 7\nkey ENTER\nkey ENTER\ntype 9\nkey ENTER\nkey ENTER\n"
                               "type 12\nkey ENTER\nkey ENTER\nkey SPACE\nwait 1500\nscreen\n"
                               "key SPACE\nwait 9000\n";

TEST(SimPictures, EachPrintedScreenIsThePictureOfTheSameKeysOnTheHeadlessHost) {
    Scratch scratch;
    SimRun run = run_sim(scratch, "--png '" + (scratch.dir / "shots").string() + "'", SCRIPT);
    ASSERT_EQ(run.status, 3) << run.err;
    std::vector<long long> times = screen_times(run.out);
    ASSERT_EQ(times.size(), 3u);

    // The same keys on the test bench, a picture rendered at each screen.
    Bench bench;
    bench.script(SCRIPT);
    std::vector<std::vector<std::uint8_t>> expected;
    auto image = std::make_unique<PixelImage>();
    bench.host.on_screen = [&](std::int64_t) {
        render_screen(console(), *image);
        expected.push_back(dots_of(*image));
    };
    bench.run([] { program_start({"3"}); });
    render_screen(console(), *image);
    expected.push_back(dots_of(*image));
    ASSERT_EQ(expected.size(), 3u);

    for (std::size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(times[i]);
        fs::path file = scratch.dir / "shots" / ("screen-" + std::to_string(times[i]) + ".png");
        ASSERT_TRUE(fs::exists(file));
        DecodedPng png = decode_png(read_all(file));
        ASSERT_EQ(png.error, "");
        EXPECT_EQ(png.dots, expected[i]);
    }
    // Two printed screens never differ only by a pixel: they are really different.
    EXPECT_NE(expected[0], expected[1]);
}

TEST(SimPictures, TheAnimationShowsEveryPrintedScreenAtItsTime) {
    Scratch scratch;
    fs::path shots = scratch.dir / "shots", movie = scratch.dir / "run.png";
    SimRun run =
        run_sim(scratch, "--png '" + shots.string() + "' --apng '" + movie.string() + "'", SCRIPT);
    ASSERT_EQ(run.status, 3) << run.err;
    std::vector<long long> times = screen_times(run.out);
    ASSERT_EQ(times.size(), 3u);
    DecodedPng movie_png = decode_png(read_all(movie));
    ASSERT_EQ(movie_png.error, "");
    ASSERT_TRUE(movie_png.animated);
    // The ball's run is many frames.
    EXPECT_GT(movie_png.frames.size(), 50u);

    // Frame times from the delays; the run ends at the last screen's time.
    std::vector<long long> starts;
    long long total = 0;
    for (const DecodedFrame& f : movie_png.frames) {
        ASSERT_EQ(f.delay_den, 1000);
        starts.push_back(total);
        total += f.delay_num;
    }
    // The run ended at the last screen's time; a screen first shown at that very moment is
    // held for a second so that it is seen at all.
    long long first = times.back() - total;
    if (first < 0) first += 1000;
    ASSERT_GE(first, 0);
    for (long long t : times) {
        SCOPED_TRACE(t);
        // The frames standing at t: the one that ends there (the key taken at t may change
        // the screen at once) and the one that begins there.
        std::vector<std::size_t> standing;
        for (std::size_t n = 0; n < starts.size(); ++n) {
            long long from = first + starts[n],
                      to = first + starts[n] + movie_png.frames[n].delay_num;
            if (from <= t && t <= to) standing.push_back(n);
        }
        ASSERT_FALSE(standing.empty());
        DecodedPng shot = decode_png(read_all(shots / ("screen-" + std::to_string(t) + ".png")));
        bool seen = false;
        for (std::size_t n : standing) seen = seen || movie_png.shown(n) == shot.dots;
        EXPECT_TRUE(seen) << "the printed screen is not the one the animation shows then";
    }
}

TEST(SimPictures, AFolderThatCannotBeMadeIsABadOption) {
    Scratch scratch;
    std::ofstream(scratch.dir / "file") << "x";
    SimRun run = run_sim(scratch, "--png '" + (scratch.dir / "file" / "shots").string() + "'",
                         "key ENTER\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("picture folder"), std::string::npos) << run.err;
    SimRun movie = run_sim(scratch, "--apng '" + (scratch.dir / "file" / "run.png").string() + "'",
                           "key ENTER\n");
    EXPECT_EQ(movie.status, 2);
    EXPECT_NE(movie.err.find("animation"), std::string::npos) << movie.err;
}

} // namespace
