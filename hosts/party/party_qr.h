// The party's join address as a QR code (libqrencode), for a phone's camera: as a grid of
// modules, and as lines of a terminal, two rows of modules a line in half blocks, dark on light
// as a camera reads best, with the quiet margin a reader needs around it.
#pragma once

#include <string>
#include <vector>

struct PartyQr {
    int width = 0;          // modules a side, the quiet margin included; 0: no code
    std::vector<bool> dark; // width * width, row by row
};

PartyQr party_qr(const std::string& text);

// The code as terminal lines (UTF-8, each `width` columns wide, in white on black whatever the
// terminal's own colours); none when there is no code.
std::vector<std::string> party_qr_lines(const PartyQr& qr);

// This machine's IPv4 addresses other than loopback, as another device on the network would
// reach it.
std::vector<std::string> party_network_addresses();
