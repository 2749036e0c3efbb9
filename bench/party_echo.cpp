// A bare WebSocket echo through civetweb, for the party's benchmark to hold the party's own
// latency against: every text frame to /echo comes straight back. Prints its port, then serves
// until its standard input closes.
#include <civetweb.h>

#include <cstdio>
#include <string>

namespace {

int on_connect(const mg_connection*, void*) {
    return 0;
}

void on_ready(mg_connection*, void*) {}

int on_data(mg_connection* conn, int flags, char* data, size_t length, void*) {
    const int opcode = flags & 0x0F;
    if (opcode == MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE) return 0;
    if (opcode == MG_WEBSOCKET_OPCODE_TEXT) mg_websocket_write(conn, opcode, data, length);
    return 1;
}

void on_close(const mg_connection*, void*) {}

int quiet(const mg_connection*, const char*) {
    return 1;
}

} // namespace

int main() {
    mg_init_library(0);
    const char* config[] = {"listening_ports", "127.0.0.1:0", "num_threads", "64", nullptr};
    mg_callbacks callbacks{};
    callbacks.log_message = quiet;
    mg_context* context = mg_start(&callbacks, nullptr, config);
    if (!context) {
        std::fputs("party-echo: cannot listen\n", stderr);
        return 1;
    }
    mg_set_websocket_handler(context, "/echo", on_connect, on_ready, on_data, on_close, nullptr);
    mg_server_port port{};
    mg_get_server_ports(context, 1, &port);
    std::printf("%d\n", port.port);
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    mg_stop(context);
    return 0;
}
