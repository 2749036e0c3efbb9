// The panic screen: HELP hides the game behind a page of a software manual, and HELP again
// brings the game back as it was. Every other key only beeps, as an editor might.
#include "players/panic.h"

#include "base/sounds.h"
#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/sjis_literal.h"
#include "players/keys.h"

// A page that fills the 25 rows exactly when written from the top left: 21 lines, three of
// which wrap (over two, two and three rows), and no line break after the last, so that
// nothing scrolls.
// clang-format off
const char* const PANIC_PAGE =
    "                                  第４章  文字の入力と変換\r\n"
    "          \r\n"
    "この章では、文書の画面に文字を入力する手順と、"
    "入力した読みを漢字かな混じりの文に変換する手順を、"
    "画面の例を示しながら、一つずつ順を追って詳しくご説明します。\r\n"
    "文字は、画面に表示されているカーソルの位置に入力されます。\r\n"
    "カーソルは矢印キーで上下左右に動かせます。\r\n"
    "    入力モードの切り替え\r\n"
    "入力モードはローマ字、かな、英数の三つで、"
    "次の手順で切り替えます。\r\n"
    "  １．ＣＴＲＬキーを押しながら変換キーを押して、"
    "入力モードの窓を開きます。\r\n"
    "  ２．窓の中で、今の入力モードに印が付いていることを確かめます。\r\n"
    "  ３．矢印キーで使いたい入力モードを選び、"
    "リターンキーを押します。\r\n"
    "  ４．窓が閉じて、画面の最下行に新しい入力モードが表示されます。\r\n"
    "読みを入力してから変換キーを押すと、"
    "最初の候補が表示されます。目的の漢字でないときは、"
    "再び変換キーを押すと次の候補に、"
    "候補が多いときは一覧が開きます。\r\n"
    "候補が決まったら、リターンキーを押して変換を確定します。\r\n"
    "文節の区切りが思いどおりでないときは、"
    "シフトキーを押しながら左右の矢印キーを押して、"
    "区切りを伸ばしたり縮めたりできます。"
    "区切りを直してから変換キーを押すと、"
    "その文節だけがもう一度変換され、ほかの文節は変換したときのまま残ります。\r\n"
    "よく使う言葉は、単語登録の機能で辞書に登録しておくと、"
    "短い読みで呼び出せます。\r\n"
    "登録した単語は利用者辞書に保存され、"
    "次に起動したときにも使えます。\r\n"
    "使わなくなった単語は、同じ画面で選んで削除できます。\r\n"
    "一度選んだ候補は学習され、次からは先に表示されるようになります。\r\n"
    "学習した内容を消すには、設定の画面で学習の初期化を選びます。\r\n"
    "入力中の読みを取り消すにはＥＳＣキーを、"
    "一字ずつ消すには後退キーを押します。\r\n"
    "次の章では、書き上げた文書を保存し、"
    "印刷する方法を説明します。"_sj;
// clang-format on

namespace {

constexpr int KEY_TONE_LOW = 30;  // Hz per key code, first beep
constexpr int KEY_TONE_HIGH = 45; // Hz per key code, second beep
constexpr int KEY_TONE_MS = 100;

} // namespace

void show_panic_screen() {
    sound_panic();
    int column = cursor_column();
    int row = cursor_row();
    move_cursor(1, 2);
    print_stream("\x1b[16m ﾊﾟﾆｯｸ\x1b[m\r\x1b[0K"_sj);

    ScreenBlock saved;
    save_screen_block(1, 1, SCREEN_COLUMNS, SCREEN_ROWS, saved);
    clear_window();
    move_cursor(1, 1);
    print_direct("%s", PANIC_PAGE);
    move_cursor(1, 1);

    for (;;) {
        int key = read_key();
        if (key == KEY_ENTER || key == KEY_ESC) {
            // Whoever tries to leave the usual way is told how, without a trace on the page.
            move_cursor(1, 2);
            print_stream(
                "\x1b[0K\x1b[16mｹﾞﾝｻﾞｲﾊﾟﾆｯｸｶﾞﾒﾝﾃﾞｽ ｺｺｶﾗﾇｹﾃﾞﾙﾆﾜ ﾓｰｲﾁﾄﾞﾍﾙﾌﾟｷｰｦｵｼﾃｸﾀﾞｻｲ\x1b[m\r\x1b[0K\x1b[1A"_sj);
        }
        if (key == KEY_HELP) break;
        tone(key * KEY_TONE_LOW);
        pause_ms(KEY_TONE_MS);
        tone(key * KEY_TONE_HIGH);
        pause_ms(KEY_TONE_MS);
        end_sound();
    }

    clear_window();
    move_cursor(1, 1);
    restore_screen_block(1, 1, SCREEN_COLUMNS, SCREEN_ROWS, saved);
    sound_reward_1();
    move_cursor(1, 2);
    print_stream("\x1b[16m ｵｰｹｰ\x1b[m\r\x1b[0K\x1b[>5h"_sj);
    move_cursor(column, row);
}
