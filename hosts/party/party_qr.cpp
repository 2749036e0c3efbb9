#include "hosts/party/party_qr.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <qrencode.h>

#include <string_view>

namespace {

// The light margin around the code, in modules, that readers expect.
constexpr int QUIET = 4;

} // namespace

PartyQr party_qr(const std::string& text) {
    PartyQr qr;
    QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code) return qr;
    qr.width = code->width + 2 * QUIET;
    qr.dark.assign(static_cast<std::size_t>(qr.width * qr.width), false);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            qr.dark[static_cast<std::size_t>((y + QUIET) * qr.width + x + QUIET)] =
                (code->data[y * code->width + x] & 1) != 0;
    QRcode_free(code);
    return qr;
}

std::vector<std::string> party_qr_lines(const PartyQr& qr) {
    std::vector<std::string> lines;
    const auto dark = [&](int x, int y) {
        return y < qr.width && qr.dark[static_cast<std::size_t>(y * qr.width + x)];
    };
    // Light is drawn, dark is the terminal's background turned off: a full block is two light
    // modules, the upper half block a light one above a dark one, and so on.
    for (int y = 0; y < qr.width; y += 2) {
        std::string line;
        for (int x = 0; x < qr.width; ++x) {
            const bool top = !dark(x, y), bottom = y + 1 < qr.width ? !dark(x, y + 1) : true;
            line += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
        }
        lines.push_back("\x1b[97;40m" + line + "\x1b[0m");
    }
    return lines;
}

std::vector<std::string> party_network_addresses() {
    std::vector<std::string> addresses;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return addresses;
    for (const ifaddrs* entry = all; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        if (!(entry->ifa_flags & IFF_UP)) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        // 127.0.0.0/8 is this machine's own; any other address may be another device's way in.
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) &&
            std::string_view(text).substr(0, 4) != "127.")
            addresses.push_back(text);
    }
    freeifaddrs(all);
    return addresses;
}
