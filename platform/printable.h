// Bytes from a file or a command line, made fit to quote in a message to a person's terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How much of a line a message quotes.
constexpr std::size_t PRINTABLE_QUOTE_MAX = 120;

// `bytes` as they read in UTF-8, with every byte that could steer a terminal written out
// instead: control characters (C0, DEL, C1) and bytes of no UTF-8 character as \xNN, the
// backslash as \\. Once the text holds `max` bytes the rest is left out and "..." ends it.
std::string printable(std::string_view bytes, std::size_t max = PRINTABLE_QUOTE_MAX);
