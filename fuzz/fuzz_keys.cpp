// libFuzzer target: the terminal's key decoder alone, fed any bytes at any times. Whatever
// comes in, the keys that come out are keys of the PC or bytes a field can take, and the
// decoder holds no more than one sequence's worth.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hosts/terminal/key_decoder.h"
#include "platform/keyboard.h"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace

// The first byte picks the terminal's flavour and whether a position report is awaited; then
// each byte at an even place is the pause in milliseconds before the byte after it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    KeyDecoder decoder;
    decoder.flavour = data[0] & 1 ? FLAVOUR_RXVT : FLAVOUR_XTERM;
    if (data[0] & 2) decoder.report_until_ms = 2000;
    std::vector<TerminalKey> keys;
    std::int64_t now = 0;
    std::size_t bytes_in = 0;
    for (std::size_t at = 1; at + 1 < size; at += 2) {
        now += data[at] % 128;
        decode_key_byte(decoder, data[at + 1], now, keys);
        ++bytes_in;
        check(decoder.pending.size() <= 64, "a pending sequence grows without bound");
        check(decoder.paste.size() <= 256, "a paste grows without bound");
        std::int64_t deadline = key_decoder_deadline(decoder);
        check(deadline < 0 || deadline > now - 2000, "a deadline long past");
    }
    decode_key_timeout(decoder, now + 60 * 1000, keys);
    check(decoder.pending.empty() && !decoder.pasting, "something still pending after a minute");
    check(keys.size() <= bytes_in, "more keys than bytes");
    std::int64_t last = 0;
    for (const TerminalKey& key : keys) {
        check(key.time_ms >= last, "keys out of order");
        last = key.time_ms;
        if (key.own != TerminalKey::NOT_OWN) continue; // the host's own, no key of the PC
        // The speech's own keys carry nothing for the game.
        if (key.ask != SpeechAsk::none) {
            check(key.pc_key == 0 && key.bytes.empty(), "a speech key that also types");
            continue;
        }
        check(key.pc_key >= 0 && key.pc_key <= KEY_NUMBER_COUNT, "no key of the PC");
        if (key.pc_key == 0)
            check(!key.bytes.empty() && key.bytes.size() <= 16, "a key of no bytes or too many");
    }
    return 0;
}
