#include "base/turn.h"

TurnView turn_view() {
    TurnView view;
    view.player_count = game.player_count;
    // The one player of a one-player game is always the one asked, once there is a game.
    if (game.player_count == 1)
        view.asked = 1;
    else if (game.asked_player >= 1 && game.asked_player <= game.player_count)
        view.asked = game.asked_player;
    for (int k = 0; k < MAX_PLAYERS; ++k) view.names[k] = game.players[k].name;
    return view;
}
