// Reading a proof file back: does its encoded stamp decode and agree with what it says?
#pragma once

#include <string>
#include <string_view>

#include "goals/proof_format.h"

struct ProofReading {
    bool genuine = false;
    std::string why;      // when not genuine: what disagrees, in plain English
    int tier = 0;         // 1..3 once the achievement line is read
    bool several = false; // written for one of several players: the stamp holds the name
    std::string name;     // Shift-JIS: the player of a game with several players
    ProofMoment moment{};
    double amount = 0;
};

// `bytes` is the whole file; `file_name` is only looked at for its last part, and when that is
// one of the game's own names it has to agree with the tier and the kind of game.
ProofReading check_proof(std::string_view bytes, std::string_view file_name);

// One line for a person: "8m_clear.txt: genuine, 8M 2024-05-06 07:08:09" or
// "8m_clear.txt: NOT genuine: <why>". UTF-8, with no control character left in it.
std::string describe_proof(std::string_view file_name, const ProofReading& reading);
