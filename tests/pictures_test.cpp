// Pictures of the screen: PNG files and animations, read back by an independent reader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "hosts/pictures/png.h"
#include "hosts/pixels/pixels.h"
#include "platform/pc.h"
#include "platform/sjis.h"
#include "tests/png_decode.h"

namespace {

std::unique_ptr<PixelImage> screen_with(const char* utf8, int column, int row, int colour) {
    pc_reset();
    move_cursor(column, row);
    set_text_color(colour);
    console_write_direct(utf8_to_sjis(utf8));
    auto image = std::make_unique<PixelImage>();
    render_screen(console(), *image);
    return image;
}

std::vector<std::uint8_t> dots_of(const PixelImage& image) {
    return {&image.index[0][0], &image.index[0][0] + PIXEL_WIDTH * PIXEL_HEIGHT};
}

TEST(Pictures, APngIsTheScreenInTheEightColours) {
    auto image = screen_with("ルーレットゲーム ○ ◎ ● 1000", 3, 2, COLOUR_CYAN);
    image->index[399][639] = COLOUR_MAGENTA; // the last dot, past any row of text
    image->index[0][0] = COLOUR_YELLOW;
    std::string bytes = png_bytes(*image);
    DecodedPng png = decode_png(bytes);
    ASSERT_EQ(png.error, "");
    EXPECT_FALSE(png.animated);
    EXPECT_EQ(png.width, 640u);
    EXPECT_EQ(png.height, 400u);
    EXPECT_EQ(png.colour_type, 3); // palette
    ASSERT_EQ(png.palette.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(png.palette[i],
                  (std::array<std::uint8_t, 3>{PALETTE[i].r, PALETTE[i].g, PALETTE[i].b}));
    EXPECT_EQ(png.dots, dots_of(*image));
    // A palette picture of a text screen is small.
    EXPECT_LT(bytes.size(), 16u * 1024);
}

// Frames at 0 (A), 250 (B, replaced at once by C, so B is never seen), 260 (C again: no
// change), 70260 (D, after a wait longer than one frame's delay can say), ended at 70300.
TEST(Pictures, AnAnimationShowsEachScreenForExactlyItsTime) {
    auto a = screen_with("A", 1, 1, COLOUR_WHITE);
    auto b = screen_with("B", 40, 12, COLOUR_RED);
    auto c = screen_with("C", 70, 20, COLOUR_GREEN);
    auto d = screen_with("D", 70, 21, COLOUR_BLUE);
    ApngBuilder builder;
    builder.add_frame(*a, 0);
    builder.add_frame(*b, 250);
    builder.add_frame(*c, 250);
    builder.add_frame(*c, 260);
    builder.add_frame(*d, 70260);
    DecodedPng png = decode_png(builder.finish(70300));
    ASSERT_EQ(png.error, "");
    ASSERT_TRUE(png.animated);
    EXPECT_EQ(png.plays, 0u); // over and over
    // The first frame is the picture a viewer without animation shows.
    EXPECT_EQ(png.dots, dots_of(*a));
    ASSERT_GE(png.frames.size(), 3u);

    // What is seen, and when: the frames laid over each other, their delays added up.
    struct Seen {
        std::vector<std::uint8_t> dots;
        std::int64_t from, to;
    };
    std::vector<Seen> seen;
    std::int64_t time = 0;
    for (std::size_t i = 0; i < png.frames.size(); ++i) {
        const DecodedFrame& f = png.frames[i];
        ASSERT_GT(f.delay_den, 0);
        ASSERT_EQ(1000 % f.delay_den, 0) << "delays in whole milliseconds";
        std::int64_t ms = std::int64_t(f.delay_num) * (1000 / f.delay_den);
        std::vector<std::uint8_t> now = png.shown(i);
        if (!seen.empty() && seen.back().dots == now)
            seen.back().to += ms;
        else
            seen.push_back({now, time, time + ms});
        time += ms;
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].dots, dots_of(*a));
    EXPECT_EQ(seen[0].from, 0);
    EXPECT_EQ(seen[0].to, 250);
    EXPECT_EQ(seen[1].dots, dots_of(*c));
    EXPECT_EQ(seen[1].to, 70260);
    EXPECT_EQ(seen[2].dots, dots_of(*d));
    EXPECT_EQ(seen[2].to, 70300);
    // After the first, a frame holds only what changed: C in column 70 of row 20 giving way
    // to D below it is one cell wide and two high.
    const DecodedFrame& last = png.frames.back();
    EXPECT_EQ(last.x, 69u * 8);
    EXPECT_LE(last.width, 8u);
    EXPECT_GE(last.y, 19u * 16);
    EXPECT_LE(last.y + last.height, 21u * 16);
}

TEST(Pictures, AnAnimationOfOneStillScreenHoldsIt) {
    auto a = screen_with("A", 1, 1, COLOUR_WHITE);
    ApngBuilder builder;
    builder.add_frame(*a, 100);
    builder.add_frame(*a, 200);
    DecodedPng png = decode_png(builder.finish(100));
    ASSERT_EQ(png.error, "");
    ASSERT_EQ(png.frames.size(), 1u);
    EXPECT_GT(png.frames[0].delay_num, 0) << "a zero delay would flash by";
    EXPECT_EQ(png.shown(0), dots_of(*a));

    ApngBuilder empty;
    DecodedPng none = decode_png(empty.finish(0));
    ASSERT_EQ(none.error, "");
    EXPECT_EQ(none.frames.size(), 1u);
}

// An animation written to a file as it goes is the very file built in memory, however many
// frames it has gone out in; one that cannot be begun says why and makes nothing.
TEST(Pictures, AnAnimationWrittenAsItGoesIsTheOneBuiltInMemory) {
    ApngBuilder memory, file;
    const std::string path = ::testing::TempDir() + "q7_animation_" + std::to_string(getpid());
    ASSERT_TRUE(file.open(path));
    for (int i = 0; i < 600; ++i) {
        // Screens that differ all over, so that the frames fill several writes.
        auto screen = screen_with(std::to_string(i * 7919).c_str(), 1 + i * 13 % 70, 1 + i * 7 % 25,
                                  1 + i % 7);
        memory.add_frame(*screen, i * 40);
        file.add_frame(*screen, i * 40);
    }
    const std::string bytes = memory.finish(30000);
    ASSERT_TRUE(file.finish_file(30000)) << file.error();
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    EXPECT_GT(bytes.size(), 1u << 16); // more than one write
    EXPECT_TRUE(written == bytes);
    EXPECT_EQ(decode_png(written).error, "");
    std::remove(path.c_str());

    ApngBuilder refused;
    EXPECT_FALSE(refused.open(::testing::TempDir()));
    refused.add_frame(*screen_with("A", 1, 1, COLOUR_WHITE), 0);
    EXPECT_FALSE(refused.finish_file(100));
    EXPECT_EQ(refused.error(), "is a folder");
}

} // namespace
