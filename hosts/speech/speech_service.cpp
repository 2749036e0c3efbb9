#include "hosts/speech/speech_service.h"

#include <libspeechd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "hosts/speech/speech_queue.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Link { connecting, ready, failed, lost };

// How long one utterance may take before the next is said anyway: a service that never tells
// of an end must not silence the rest. Japanese is read at some eight characters a second.
std::chrono::milliseconds longest_saying(const std::string& text) {
    std::size_t chars = 0;
    for (unsigned char byte : text) chars += (byte & 0xC0) != 0x80;
    return std::chrono::milliseconds(std::min<std::size_t>(2000 + 150 * chars, 30000));
}

// The library's reason, long and over several lines, as its first sentence.
std::string first_sentence(const char* error) {
    std::string text = error ? error : "";
    if (text.starts_with("Error: ")) text.erase(0, 7);
    std::size_t end = std::min(text.find(". "), text.find('\n'));
    if (end != std::string::npos) text.erase(end);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text.empty() ? "it did not answer" : text;
}

} // namespace

struct SpeechService::State {
    SpeechQueue queue;
    mutable std::mutex mutex;
    std::condition_variable changed;
    Link link = Link::connecting;
    std::string why; // of a failure
    bool stopping = false;
    bool finished = false;
    // The highest message number whose end the service told of: numbers only grow, and an end
    // may be told before spd_say has even returned the number.
    long last_ended = -1;
};

namespace {

// The library's callbacks carry no pointer of ours: the one service of the process.
std::atomic<SpeechService::State*> listening_state{nullptr};

void message_ended(std::size_t msg_id, std::size_t, SPDNotificationType) {
    SpeechService::State* state = listening_state.load();
    if (!state) return;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->last_ended = std::max(state->last_ended, static_cast<long>(msg_id));
    }
    state->changed.notify_all();
}

void set_link(SpeechService::State& state, Link link, std::string why = {}) {
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.link = link;
        state.why = std::move(why);
    }
    state.changed.notify_all();
}

void speak(const std::shared_ptr<SpeechService::State>& state) {
    char* error = nullptr;
    SPDConnection* connection =
        spd_open2("q7", "game", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    if (!connection) {
        set_link(*state, Link::failed, first_sentence(error));
    } else {
        listening_state.store(state.get());
        connection->callback_end = message_ended;
        connection->callback_cancel = message_ended;
        spd_set_notification_on(connection, SPD_END);
        spd_set_notification_on(connection, SPD_CANCEL);
        spd_set_language(connection, "ja");
        set_link(*state, Link::ready);
        std::string text;
        while (state->queue.pop(text)) {
            int id = spd_say(connection, SPD_TEXT, text.c_str());
            if (id < 0) {
                set_link(*state, Link::lost, "the speech service stopped answering");
                break;
            }
            std::unique_lock<std::mutex> lock(state->mutex);
            state->changed.wait_until(lock, Clock::now() + longest_saying(text),
                                      [&] { return state->last_ended >= id || state->stopping; });
        }
        listening_state.store(nullptr);
        spd_close(connection);
    }
    std::free(error);
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->finished = true;
    }
    state->changed.notify_all();
}

} // namespace

SpeechService::~SpeechService() {
    stop();
}

bool SpeechService::start(int wait_ms) {
    if (state_) return false;
    state_ = std::make_shared<State>();
    std::thread(speak, state_).detach();
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->changed.wait_for(lock, std::chrono::milliseconds(wait_ms),
                             [this] { return state_->link != Link::connecting; });
    return state_->link == Link::ready;
}

std::string SpeechService::failure() const {
    if (!state_) return {};
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->link == Link::failed || state_->link == Link::lost ? state_->why : std::string();
}

bool SpeechService::answered() const {
    if (!state_) return false;
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->link != Link::connecting;
}

void SpeechService::heard(const Utterance& utterance) {
    if (state_) state_->queue.push(speech_engine_text(utterance_utf8(utterance)));
}

void SpeechService::stop() {
    if (!state_) return;
    state_->queue.close();
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->stopping = true;
    state_->changed.notify_all();
    // A service that hangs keeps the thread, which holds its own share of the state: the
    // program ends without it.
    state_->changed.wait_for(lock, std::chrono::milliseconds(500),
                             [this] { return state_->finished; });
    lock.unlock();
    state_.reset();
}
