// The banner on row 1 and the usage text, which is the program's second way out.
#include "players/banner.h"

#include "base/sounds.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/sjis_literal.h"
#include "players/keys.h"

const char* const BANNER_TITLE = " ルーレットゲーム (ゾルヴェイン) Q7.EXE  "_sj;
// The same title in cyan on the stream, one blank in from the left like the banner.
const char* const USAGE_HEADING = "\n \x1b[22mルーレットゲーム (ゾルヴェイン) Q7.EXE  "_sj;
// One line of our own after the title; the banner stays within one row of 80 columns.
const char* const MAKERS_NOTICE = "(C)2025 Yuzu-Lamp Works"_sj;
const char* const USAGE_TEXT =
    "    コマンドラインから \n\n"
    "  A>Q7[CR] で、一人用。 \n\n"
    "  A>Q7 (名前)[CR] で、名前付き一人用。 \n\n"
    "  A>Q7 (プレイヤーの人数)[CR] で、同時多人数プレイ {２から８まで}。 \n\n"
    "  A>Q7 (名前) (名前) . . . [CR] で、同時多人数プレイ {８人まで}。 \n\n"
    "  A>Q7 ?[CR] で、コマンド表示。 \n"_sj;

void print_banner() {
    set_text_color(COLOUR_CYAN);
    print_direct("%s%s\r\n", BANNER_TITLE, MAKERS_NOTICE);
    set_text_color(COLOUR_WHITE);
}

// Start-up has just cleared the screen and left the cursor at the top, so the heading stands
// on row 2 and the six lines of text on rows 4 to 14; the text stays for the shell to follow.
void show_usage_and_exit() {
    sound_usage();
    print_stream("%s%s\x1b[m\n\n", USAGE_HEADING, MAKERS_NOTICE);
    print_stream("%s", USAGE_TEXT);
    print_stream("\x1b[>5l\x1b[>1l");
    sound_goodbye();
    restore_key_definitions();
    end_program(1);
}
