// Bet entry: a number and a stake from the current player, and the quit question.
#pragma once

// Takes the current player's number and stake; calls shutdown on YES to the quit question.
void enter_bet();
// The game's only yes/no question: RETURN quits (through shutdown), any other key goes on.
// Inside bet entry ESC asks again (`esc_asks_again`).
void confirm_quit(bool esc_asks_again);
