#!/usr/bin/env python3
"""A stand-in speech service for the tests: SSIP on a Unix socket, as speech-dispatcher speaks it.

    ssip_standin.py SOCKET LOG [SAY_MS] [--ms-per-char N] [--break-at-command N]
                    [--break-at-speak N]

Answers every command a client library sends (SET, HISTORY GET CLIENT_ID, SPEAK with its
dot-ended text, CANCEL, STOP, QUIT) and gives each message a number. One voice speaks for all
clients, in real time: a message lasts SAY_MS milliseconds (20 by default) and N more for each
character (--ms-per-char), from its event 701 BEGIN to its 702 END. Priorities work as the
service's do: a message of priority "message" or "important" waits for the one being said and
ends one of "text", "notification" or "progress" (event 703 CANCEL), and drops such ones that
wait; one of "text" ends a "text" being said and drops those that wait; CANCEL ends the client's
message being said and drops those that wait.

--break-at-command N answers the Nth command of a connection (1 is the first) with half a reply,
"20", and closes it; --break-at-speak N does so at the Nth SPEAK, once its text has come.

Writes to LOG one line per command: "SPEAK text" for each message, the command itself
otherwise; and, with the wall-clock time in seconds, "MSG id PRIORITY time" after each SPEAK
line, then "BEGIN id time", "END id time" or "CANCELLED id time" as the voice gets to it. Stops
by itself after ten minutes.
"""
import argparse
import os
import socket
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument("path")
parser.add_argument("log_path")
parser.add_argument("say_ms", nargs="?", type=int, default=20)
parser.add_argument("--ms-per-char", type=float, default=0.0)
parser.add_argument("--break-at-command", type=int, default=0)
parser.add_argument("--break-at-speak", type=int, default=0)
args = parser.parse_args()

log_lock = threading.Lock()
next_msg = [1]
next_client = [1]


def log(line):
    with log_lock, open(args.log_path, "a", encoding="utf-8") as f:
        f.write(line + "\n")


REPLIES = {
    "CLIENT_NAME": "208 OK CLIENT NAME SET",
    "NOTIFICATION": "219 OK NOTIFICATION SET",
    "LANGUAGE": "201 OK LANGUAGE SET",
    "PRIORITY": "202 OK PRIORITY SET",
    "DATA_MODE": "266 OK DATA MODE SET",
}

MINOR = ("text", "notification", "progress")


class Message:
    def __init__(self, msg, client, priority, text, send):
        self.msg, self.client, self.priority, self.text, self.send = msg, client, priority, text, send
        self.cancelled = threading.Event()

    def event(self, code, word):
        self.send("%d-%d" % (code, self.msg), "%d-%d" % (code, self.client), "%d %s" % (code, word))

    def seconds(self):
        return (args.say_ms + args.ms_per_char * len(self.text.replace(" ", ""))) / 1000.0


class Voice:
    """The one voice: a message being said, the ones waiting."""

    def __init__(self):
        self.lock = threading.Condition()
        self.current = None
        self.waiting = []
        threading.Thread(target=self.run, daemon=True).start()

    def drop(self, keep):
        # Every waiting message that `keep` refuses is cancelled, never begun.
        gone = [m for m in self.waiting if not keep(m)]
        self.waiting = [m for m in self.waiting if keep(m)]
        for m in gone:
            log("CANCELLED %d %.3f" % (m.msg, time.time()))
            m.event(703, "CANCELED")

    def add(self, message):
        with self.lock:
            p = message.priority
            if p in ("message", "important"):
                if self.current and self.current.priority in MINOR:
                    self.current.cancelled.set()
                self.drop(lambda m: m.priority not in MINOR)
            elif p == "text":
                if self.current and self.current.priority == "text":
                    self.current.cancelled.set()
                self.drop(lambda m: m.priority != "text")
            if p == "important":
                at = next((i for i, m in enumerate(self.waiting) if m.priority != "important"),
                          len(self.waiting))
                self.waiting.insert(at, message)
            else:
                self.waiting.append(message)
            self.lock.notify_all()

    def cancel(self, client):
        with self.lock:
            if self.current and self.current.client == client:
                self.current.cancelled.set()
            self.drop(lambda m: m.client != client)

    def run(self):
        while True:
            with self.lock:
                while not self.waiting:
                    self.lock.wait()
                m = self.current = self.waiting.pop(0)
            log("BEGIN %d %.3f" % (m.msg, time.time()))
            m.event(701, "BEGIN")
            cut = m.cancelled.wait(m.seconds())
            with self.lock:
                self.current = None
            if cut:
                log("CANCELLED %d %.3f" % (m.msg, time.time()))
                m.event(703, "CANCELED")
            else:
                log("END %d %.3f" % (m.msg, time.time()))
                m.event(702, "END")


voice = Voice()


def serve(conn):
    with log_lock:
        client = next_client[0]
        next_client[0] += 1
    send_lock = threading.Lock()
    priority = ["text"]
    commands = 0
    speaks = 0

    def send(*lines):
        data = "".join(line + "\r\n" for line in lines).encode("utf-8")
        with send_lock:
            try:
                conn.sendall(data)
            except OSError:
                pass

    def break_off():
        with send_lock:
            try:
                conn.sendall(b"20")
            except OSError:
                pass
        conn.close()

    reader = conn.makefile("rb")
    speaking = None  # lines of the message being received
    while True:
        try:
            raw = reader.readline()
        except OSError:
            break
        if not raw:
            break
        line = raw.decode("utf-8", "replace").rstrip("\r\n")
        if speaking is not None:
            if line == ".":
                text = "\n".join(speaking)
                speaking = None
                speaks += 1
                if speaks == args.break_at_speak:
                    log("BROKE OFF at SPEAK " + text)
                    break_off()
                    return
                with log_lock:
                    msg = next_msg[0]
                    next_msg[0] += 1
                log("SPEAK " + text)
                log("MSG %d %s %.3f" % (msg, priority[0], time.time()))
                send("225-%d" % msg, "225 OK MESSAGE QUEUED")
                voice.add(Message(msg, client, priority[0], text, send))
            else:
                speaking.append(line[1:] if line.startswith("..") else line)
            continue
        log(line)
        commands += 1
        if commands == args.break_at_command:
            log("BROKE OFF")
            break_off()
            return
        words = line.split()
        command = words[0].upper() if words else ""
        if command == "SPEAK":
            speaking = []
            send("230 OK RECEIVING DATA")
        elif command == "SET":
            key = words[2].upper() if len(words) > 2 else ""
            if key == "PRIORITY" and len(words) > 3:
                priority[0] = words[3].lower()
            send(REPLIES.get(key, "203 OK SET"))
        elif command == "HISTORY":
            send("240-%d" % client, "240 OK CLIENT ID SENT")
        elif command in ("CANCEL", "STOP"):
            voice.cancel(client)
            send("210 OK " + command)
        elif command in ("PAUSE", "RESUME"):
            send("210 OK " + command)
        elif command == "QUIT":
            send("231 HAPPY HACKING")
            break
        else:
            send("300 ERR UNKNOWN COMMAND")
    # As the service does, what a client sent is said even after it has gone.
    conn.close()


def main():
    # Made under another name and put in place once it listens: whoever waits for the path
    # finds a service that takes the connection, never a socket not yet listening.
    for path in (args.path, args.path + ".new"):
        try:
            os.unlink(path)
        except FileNotFoundError:
            pass
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(args.path + ".new")
    server.listen(4)
    os.rename(args.path + ".new", args.path)
    server.settimeout(1.0)
    deadline = time.monotonic() + 600
    while time.monotonic() < deadline:
        try:
            conn, _ = server.accept()
        except socket.timeout:
            continue
        threading.Thread(target=serve, args=(conn,), daemon=True).start()
    server.close()


main()
