// Every player's money, below the goal ladder, in a game with several players.
#pragma once

void show_money_summary();
