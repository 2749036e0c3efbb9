#!/usr/bin/env python3
"""A stand-in speech service for the tests: SSIP on a Unix socket, as speech-dispatcher speaks it.

    ssip_standin.py SOCKET LOG [SAY_MS]

Answers every command a client library sends (SET, HISTORY GET CLIENT_ID, SPEAK with its
dot-ended text, CANCEL, STOP, QUIT), gives each message a number, and tells of its end
(events 701 BEGIN and 702 END) SAY_MS milliseconds later, as if it had been read out. Writes
one line per command to LOG: "SPEAK text" for each message, the command itself otherwise.
Stops by itself after ten minutes.
"""
import os
import socket
import sys
import threading
import time

path, log_path = sys.argv[1], sys.argv[2]
say_s = (int(sys.argv[3]) if len(sys.argv) > 3 else 20) / 1000.0

log_lock = threading.Lock()
next_msg = [1]
next_client = [1]


def log(line):
    with log_lock, open(log_path, "a", encoding="utf-8") as f:
        f.write(line + "\n")


REPLIES = {
    "CLIENT_NAME": "208 OK CLIENT NAME SET",
    "NOTIFICATION": "219 OK NOTIFICATION SET",
    "LANGUAGE": "201 OK LANGUAGE SET",
    "PRIORITY": "202 OK PRIORITY SET",
    "DATA_MODE": "266 OK DATA MODE SET",
}


def serve(conn):
    with log_lock:
        client = next_client[0]
        next_client[0] += 1
    send_lock = threading.Lock()
    # Timers still due when the client goes: their events go nowhere.
    timers = []

    def send(*lines):
        data = "".join(line + "\r\n" for line in lines).encode("utf-8")
        with send_lock:
            try:
                conn.sendall(data)
            except OSError:
                pass

    def events(msg):
        send("701-%d" % msg, "701-%d" % client, "701 BEGIN")
        send("702-%d" % msg, "702-%d" % client, "702 END")

    reader = conn.makefile("rb")
    speaking = None  # lines of the message being received
    while True:
        raw = reader.readline()
        if not raw:
            break
        line = raw.decode("utf-8", "replace").rstrip("\r\n")
        if speaking is not None:
            if line == ".":
                text = "\n".join(speaking)
                speaking = None
                with log_lock:
                    msg = next_msg[0]
                    next_msg[0] += 1
                log("SPEAK " + text)
                send("225-%d" % msg, "225 OK MESSAGE QUEUED")
                t = threading.Timer(say_s, events, (msg,))
                t.daemon = True
                timers.append(t)
                t.start()
            else:
                speaking.append(line[1:] if line.startswith("..") else line)
            continue
        log(line)
        words = line.split()
        command = words[0].upper() if words else ""
        if command == "SPEAK":
            speaking = []
            send("230 OK RECEIVING DATA")
        elif command == "SET":
            key = words[2].upper() if len(words) > 2 else ""
            send(REPLIES.get(key, "203 OK SET"))
        elif command == "HISTORY":
            send("240-%d" % client, "240 OK CLIENT ID SENT")
        elif command in ("CANCEL", "STOP", "PAUSE", "RESUME"):
            send("210 OK " + command)
        elif command == "QUIT":
            send("231 HAPPY HACKING")
            break
        else:
            send("300 ERR UNKNOWN COMMAND")
    for t in timers:
        t.cancel()
    conn.close()


def main():
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(4)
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
