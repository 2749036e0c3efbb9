// q7 --party: the room and its server beside the game, from before the terminal is taken
// until after the game has ended.
#pragma once

#include <signal.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "apps/q7_options.h"
#include "hosts/live/live_host.h"
#include "hosts/party/party_link.h"
#include "hosts/party/party_qr.h"
#include "hosts/party/party_room.h"
#include "hosts/party/party_server.h"
#include "hosts/record/recorder.h"

class PartyHosting {
  public:
    // Makes the room, makes `recorder` tell it every line, and starts listening. False with a
    // message for a person in `error`. Before the recorder is opened.
    bool start(const Q7Options& options, Recorder& recorder, std::string& error);
    bool started() const { return room_ != nullptr; }
    // A recording with no file of its own: only the room follows it.
    void follow(Recorder& recorder, std::time_t clock, const std::vector<std::string>& arguments);
    // How to join, for the terminal the game was started from.
    std::string how_to_join() const;
    // The QR code of the address for the network (no modules: the party is this machine's
    // alone, where a phone's camera could not reach it).
    PartyQr join_code() const;
    // The keys of the seats go to `live` from here on.
    void attach(LiveHost& live);
    // The game is over: the devices are given the rest of the log for a moment, then every
    // connection closes. Before the host that was attached closes.
    void finish();

    PartyRoom* room() { return room_.get(); }

  private:
    std::unique_ptr<PartyRoom> room_;
    std::unique_ptr<PartyServer> server_;
    LiveHost* live_ = nullptr;
};

// The built page's folder beside the program (installed: PREFIX/share/q7/web; in the source
// tree: build-web), or empty when there is none.
std::string find_page_folder();

// Asks in the terminal and reads a line, with the end signals as they were before the start
// held them (an end signal ends the program here as anywhere outside the game).
std::string ask_in_terminal(const char* prompt, const sigset_t& signals_before);

// q7 --join ADDRESS: asks for the room's code and a seat, joins the party and waits for the
// recording's first lines. Null with a message for a person in `error`.
std::unique_ptr<PartyLink> join_party(const std::string& address, const sigset_t& signals_before,
                                      std::string& error);
