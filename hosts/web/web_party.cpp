/*
 * Queues the frames and reconnections the page reports and hands them to the PartyFollow only when
 * pump runs, in the order they came. The exported functions forward to the source web_party points
 * at and drop the call while it is null. Keys and the closing notice go out through Module.page.
 */
#include "hosts/web/web_party.h"

#include <emscripten.h>

WebPartySource* web_party = nullptr;

namespace {

// Far more than a host sends ahead of a game that keeps up: one that sends more is not one.
constexpr std::size_t FRAMES_WAITING_MAX = 1 << 16;

} // namespace

EM_JS(void, web_party_send_js, (const char* line), { Module.page.partySend(UTF8ToString(line)); });

EM_JS(void, web_follow_ended_js, (const char* why),
      { Module.page.followEnded(UTF8ToString(why)); });

void web_follow_ended(const char* why) {
    web_follow_ended_js(why);
}

// A refused frame ends the pump at once and leaves later items queued.
bool WebPartySource::pump() {
    while (!items_.empty()) {
        Item item = std::move(items_.front());
        items_.pop_front();
        if (item.reconnected)
            follow_.stream_began();
        else if (!follow_.frame(item.text))
            return false;
    }
    return follow_.failure().empty();
}

void WebPartySource::send_key(const ScriptKey& key) {
    web_party_send_js(script_key_line(key).c_str());
}

void WebPartySource::frame(std::string text) {
    // At 65,536 waiting items the new frame is dropped and the follow fails without waiting for
    // pump.
    if (items_.size() >= FRAMES_WAITING_MAX) {
        follow_.fail("the host sends more than any game needs");
        return;
    }
    items_.push_back({false, std::move(text)});
}

void WebPartySource::reconnected() {
    items_.push_back({true, ""});
}

// An earlier failure keeps its reason, and a link lost after the game's end is none.
void WebPartySource::gone(std::string why) {
    if (follow_.failure().empty() && !follow_.ended()) follow_.fail(std::move(why));
}

// The page's side of it.
extern "C" EMSCRIPTEN_KEEPALIVE void q7_party_frame(const char* text, int length) {
    if (web_party) web_party->frame(std::string(text, static_cast<std::size_t>(length)));
}
extern "C" EMSCRIPTEN_KEEPALIVE void q7_party_reconnected() {
    if (web_party) web_party->reconnected();
}
extern "C" EMSCRIPTEN_KEEPALIVE void q7_party_gone(const char* why) {
    if (web_party) web_party->gone(why);
}
