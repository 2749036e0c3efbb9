// A game the page left unfinished (a reload, a tab the phone dropped), taken up again.
#pragma once

#include <string>

#include "hosts/web/web_host.h"
#include "platform/speech.h"

// Plays the recording at `path` (the page's own copy of the game it kept) at once, unseen and
// unheard, in a folder of its own, then the game live from where it stopped, written after it
// and heard by `hearing` from there. A recording that will not play, or a game that has ended,
// is told to the page and not played. The game's exit status, 2 when it was refused.
int resume_web_game(WebHost& web, SpeechListener& hearing, const std::string& path);
