// Which PC key a complete escape sequence of a terminal's keys is: the CSI and SS3 forms the
// common terminals send, each in its flavour.
#pragma once

#include <string>
#include <vector>

#include "hosts/terminal/key_decoder.h"

// What a key sequence is: a PC key, or the bytes of a key of the keypad; neither for a key the
// PC does not have.
struct SequenceKey {
    int pc_key = 0;
    std::string bytes;
};

// The numbers of a sequence's parameters, "1;2" -> {1, 2}; empty ones read as 0. A number
// larger than any key's or any position's is no key of any terminal: the result is empty.
std::vector<int> sequence_parameters(const std::string& text);

// After ESC [, with its final byte.
SequenceKey csi_sequence_key(KeyFlavour flavour, const std::string& body);
// After ESC O, with its final byte.
SequenceKey ss3_sequence_key(const std::string& body);
