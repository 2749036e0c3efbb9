// Names built to attack a terminal, shown by the game and drawn by the terminal host: what
// reaches the terminal is the renderer's own sequences and the glyphs of the cells, never a
// byte of the name that a terminal would act on.
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "base/state.h"
#include "game/start.h"
#include "hosts/terminal/renderer.h"
#include "tests/bench.h"

namespace {

// Every sequence the renderer may send: CSI with digits, ';' and '?' and one of these finals.
constexpr std::string_view RENDERER_FINALS = "HJKmhlABCDfG";

// Where `frame` holds a byte a terminal would act on that the renderer did not mean: a
// control byte other than CR (and LF between the lines of the final text), an escape that is not
// one of the renderer's CSI sequences (an OSC title, a DCS, a bare ESC c), a C1 control as UTF-8.
// Empty when there is none.
std::string foreign_control(const std::string& frame, bool lines = false) {
    for (std::size_t i = 0; i < frame.size(); ++i) {
        auto byte = static_cast<unsigned char>(frame[i]);
        if (byte == 0x1b) {
            if (i + 1 >= frame.size() || frame[i + 1] != '[')
                return "ESC " + frame.substr(i + 1, 3);
            std::size_t j = i + 2;
            while (j < frame.size() && (std::isdigit(static_cast<unsigned char>(frame[j])) ||
                                        frame[j] == ';' || frame[j] == '?'))
                ++j;
            if (j >= frame.size() || RENDERER_FINALS.find(frame[j]) == std::string_view::npos)
                return "CSI " + frame.substr(i + 2, j - i - 1);
            i = j;
        } else if ((byte < 0x20 && byte != '\r' && !(lines && byte == '\n')) || byte == 0x7F) {
            return "control byte " + std::to_string(byte);
        } else if (byte == 0xC2 && i + 1 < frame.size() &&
                   static_cast<unsigned char>(frame[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(frame[i + 1]) < 0xA0) {
            return "C1 control";
        }
    }
    return {};
}

TEST(HostileTerminal, ANameOfEscapesReachesTheTerminalAsCharactersOnly) {
    // A title change, a bell, a screen switch, a reset, colours, a cursor move, control bytes,
    // a C1 CSI in UTF-8, broken UTF-8; for one player (used whole) and for three.
    const std::string attack = "\x1b]0;pwned\x07\x1b[?1049l\x1b"
                               "c\x1b[31m\x1b[10;10H"
                               "\x01\x08\x0b\x7f\xc2\x9b"
                               "2J\xff\xe3\x81";
    const std::vector<std::vector<std::string>> lines = {
        {attack}, {attack, "\x1b[2J" + attack, "x\x1bP1;2q"}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.size());
        game = GameState{};
        Bench bench;
        // One player: the number prompt shows the name; three: they bet, and a spin runs.
        bench.script("key 5\nkey ENTER\nkey ENTER\nkey 6\nkey ENTER\nkey ENTER\nkey 7\n"
                     "key ENTER\nkey ENTER\nkey SPACE\nwait 300\nkey SPACE\nwait 12000\n");
        ShownScreen shown;
        std::string frames;
        bench.host.on_key_request = [&] {
            std::string out;
            render_frame(shown, console(), console().announcements, out);
            frames += out;
        };
        std::vector<std::string> sjis;
        for (const std::string& a : line) sjis.push_back(utf8_to_sjis(a));
        EXPECT_EQ(bench.run([&] { program_start(sjis); }), 3);
        EXPECT_NE(frames, "");
        EXPECT_EQ(foreign_control(frames), "");
        EXPECT_EQ(foreign_control(render_final_text(console(), COLOURS_256), true), "");
        // The name's printable parts are there to see.
        EXPECT_NE(frames.find("pwned"), std::string::npos);
    }
}

} // namespace
