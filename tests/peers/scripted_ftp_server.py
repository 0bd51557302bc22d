#!/usr/bin/env python3
"""An FTP server for tests whose replies a small script changes, or an FTP
proxy of any of the eight kinds in front of another server on 127.0.0.1.

    scripted_ftp_server.py <script.json>

The script is a JSON object:
  "port"          the port to listen on, on 127.0.0.1 (0: any free one)
  "port_file"     a file where the port listened on is written once the
                  server is taking connections, so that a launcher that
                  passes port 0 learns it without a race for a free port
  "log"           a file where every command received is written, one a
                  line, with the argument of PASS and ACCT hidden
  "greeting"      lines sent on connecting in place of the 220 greeting,
                  e.g. ["120 Ready in a moment", "220 Ready"]
  "replies"       {"COMMAND": [lines] or "drop"}: each line is sent as it
                  stands in place of the server's own reply, so a reply can
                  be multi-line or malformed (a bare "257"); "drop" closes
                  the connection without a reply (a server that dislikes a
                  probe). Applies to the proxy's own part too. A key
                  may also be a whole command line ("LIST -al"), which
                  goes before the command word's own entry.
  "listings"      {"/folder": text}: a listing (LIST, NLST or MLSD) of that
                  folder sends the text as it stands over the data
                  connection in place of the folder's real entries, so a
                  listing can name what no file system holds
  "root"          the folder served: anonymous logins read it
  "user", "password"
                  an account whose logins read and write "root"
  "withhold"      ["COMMAND", ...]: the command is carried out, but its
                  final (2xx) reply is never sent: a server that falls silent
                  after the data of a listing or download
  "throttle"      bytes per second: data connections send no faster, so a
                  download lasts long enough to be interrupted
  "proxy"         {"type": 1..8, "user": firewall user, "password": firewall
                  password, "host": the host the client must name,
                  "backend_port": the real server's port}: act as that kind
                  of proxy; once the client's proxy login is done, the
                  control connection is relayed byte for byte (passive data
                  connections go to the real server directly, on loopback).
"""

import json
import os
import socket
import sys
import threading

SCRIPT = json.load(open(sys.argv[1], encoding="utf-8"))
REPLIES = {key.upper(): value for key, value in SCRIPT.get("replies", {}).items()}
LISTINGS = SCRIPT.get("listings", {})
WITHHELD = {word.upper() for word in SCRIPT.get("withhold", [])}
LOG_LOCK = threading.Lock()


def report_port(port):
    """Writes the port to the script's port file, whole or not at all."""
    if "port_file" not in SCRIPT:
        return
    partial = SCRIPT["port_file"] + ".partial"
    with open(partial, "w", encoding="utf-8") as out:
        out.write("%d\n" % port)
    os.replace(partial, SCRIPT["port_file"])


def log_command(line):
    if "log" not in SCRIPT:
        return
    word = line.split(" ", 1)[0].upper()
    if word in ("PASS", "ACCT") and " " in line:
        line = word + " <hidden>"
    with LOG_LOCK, open(SCRIPT["log"], "a", encoding="utf-8") as out:
        out.write(line + "\n")


def scripted_reply(line):
    """The script's reply lines for the command, "drop", or None."""
    whole = REPLIES.get(line.upper())
    return whole if whole is not None else REPLIES.get(line.split(" ", 1)[0].upper())


# --- the server: pyftpdlib with the script's replies -----------------------

def serve_files():
    try:
        from pyftpdlib.authorizers import DummyAuthorizer
        from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
        from pyftpdlib.servers import ThreadedFTPServer
    except ImportError:
        sys.exit("pyftpdlib is missing: run scripts/install-deps (apt-get install python3-pyftpdlib)")

    class ScriptedHandler(FTPHandler):
        def handle(self):
            if "greeting" not in SCRIPT:
                return super().handle()
            self.on_connect()
            for line in SCRIPT["greeting"]:
                self.push(line + "\r\n")

        withholding = False

        def respond(self, resp, *args, **kwargs):
            if self.withholding and resp[:1] == "2":
                self.withholding = False
                return
            super().respond(resp, *args, **kwargs)

        def pre_process_command(self, line, cmd, arg):
            log_command(line)
            if line.split(" ", 1)[0].upper() in WITHHELD:
                self.withholding = True
            reply = scripted_reply(line)
            if reply == "drop":
                self.close()
            elif reply is not None:
                for reply_line in reply:
                    self.push(reply_line + "\r\n")
            else:
                super().pre_process_command(line, cmd, arg)

        def scripted_listing(self, path, cmd):
            text = LISTINGS.get(self.fs.fs2ftp(path))
            if text is None:
                return False
            self.push_dtp_data(text.encode("utf-8", "surrogateescape"), cmd=cmd)
            return True

        def ftp_LIST(self, path):
            return path if self.scripted_listing(path, "LIST") else super().ftp_LIST(path)

        def ftp_NLST(self, path):
            return path if self.scripted_listing(path, "NLST") else super().ftp_NLST(path)

        def ftp_MLSD(self, path):
            return path if self.scripted_listing(path, "MLSD") else super().ftp_MLSD(path)

    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(SCRIPT["root"], perm="elr")
    if SCRIPT.get("user"):
        authorizer.add_user(SCRIPT["user"], SCRIPT["password"], SCRIPT["root"], perm="elradfmwMT")
    ScriptedHandler.authorizer = authorizer
    if SCRIPT.get("throttle"):
        class SlowDTPHandler(ThrottledDTPHandler):
            write_limit = int(SCRIPT["throttle"])
        ScriptedHandler.dtp_handler = SlowDTPHandler
    ScriptedHandler.passive_ports = None
    ScriptedHandler.permit_foreign_addresses = False
    server = ThreadedFTPServer(("127.0.0.1", SCRIPT["port"]), ScriptedHandler)
    report_port(server.socket.getsockname()[1])
    server.serve_forever()


# --- the proxy -------------------------------------------------------------

class ProxyRefused(Exception):
    """Ends a proxy session with a reply to the client."""


class Lines:
    """Lines over a socket, keeping what was read past the last line."""

    def __init__(self, sock):
        self.sock = sock
        self.buffer = b""

    def read_line(self):
        while b"\r\n" not in self.buffer:
            data = self.sock.recv(4096)
            if not data:
                raise ConnectionError("the connection closed")
            self.buffer += data
        line, self.buffer = self.buffer.split(b"\r\n", 1)
        return line.decode("utf-8", "replace")

    def read_reply(self):
        """A whole reply, multi-line ones included, as a list of lines."""
        lines = [self.read_line()]
        if lines[0][3:4] == "-":
            while not (lines[-1][:3] == lines[0][:3] and lines[-1][3:4] == " "):
                lines.append(self.read_line())
        return lines

    def send(self, *lines):
        self.sock.sendall("".join(line + "\r\n" for line in lines).encode("utf-8"))


class ProxySession:
    def __init__(self, client_socket):
        self.client = Lines(client_socket)
        self.proxy = SCRIPT["proxy"]
        self.kind = self.proxy["type"]
        self.server = None

    def command(self):
        """The client's next command; the script's replies apply first."""
        while True:
            line = self.client.read_line()
            log_command(line)
            reply = scripted_reply(line)
            if reply == "drop":
                raise ConnectionError("dropped as the script says")
            if reply is None:
                return line
            self.client.send(*reply)

    def expect(self, word):
        line = self.command()
        if line.split(" ", 1)[0].upper() != word or " " not in line:
            raise ProxyRefused("503 The proxy expected %s here" % word)
        return line.split(" ", 1)[1]

    def check_host(self, host):
        if host != self.proxy["host"]:
            raise ProxyRefused("530 The proxy knows no host \"%s\"" % host)

    def check_firewall_user(self, user):
        if user != self.proxy["user"]:
            raise ProxyRefused("530 Wrong firewall user")

    def firewall_login(self, user):
        self.check_firewall_user(user)
        self.client.send("331 Firewall password, please")
        if self.expect("PASS") != self.proxy["password"]:
            raise ProxyRefused("530 Wrong firewall password")
        self.client.send("230 Firewall login accepted")

    def connect_server(self):
        sock = socket.create_connection(("127.0.0.1", self.proxy["backend_port"]), timeout=10)
        sock.settimeout(None)
        self.server = Lines(sock)
        self.server.read_reply()  # the real greeting; the client had the proxy's

    def server_exchange(self, line):
        self.server.send(line)
        return self.server.read_reply()

    def log_in(self):
        """The kind's own login; returns once the control connection is relayed."""
        kind = self.kind
        if kind == 1:  # firewall login, SITE host, the normal login
            user = self.expect("USER")
            self.firewall_login(user[:-len(" SITE")] if user.endswith(" SITE") else user)
            self.check_host(self.expect("SITE"))
            self.connect_server()
            self.client.send("200 Connected to %s" % self.proxy["host"])
        elif kind in (2, 5):  # (firewall login,) USER user@host
            if kind == 2:
                self.firewall_login(self.expect("USER"))
            user, _, host = self.expect("USER").rpartition("@")
            self.check_host(host)
            self.connect_server()
            self.client.send(*self.server_exchange("USER " + user))
        elif kind == 3:  # OPEN host, the normal login
            self.check_host(self.expect("OPEN"))
            self.connect_server()
            self.client.send("220 Connected to %s" % self.proxy["host"])
        elif kind == 4:  # transparent: firewall login, the normal login
            self.firewall_login(self.expect("USER"))
            self.connect_server()
        elif kind == 6:  # USER fireID@host, firewall password, the normal login
            firewall_user, _, host = self.expect("USER").rpartition("@")
            self.check_host(host)
            self.firewall_login(firewall_user)
            self.connect_server()
        elif kind == 7:  # USER user@host fireID; ACCT with the firewall password
            target, _, firewall_user = self.expect("USER").rpartition(" ")
            user, _, host = target.rpartition("@")
            self.check_host(host)
            self.check_firewall_user(firewall_user)
            self.connect_server()
            self.client.send(*self.server_exchange("USER " + user))
            reply = self.server_exchange("PASS " + self.expect("PASS"))
            if reply[0].startswith("2"):
                self.client.send("332 Firewall account, please")
                if self.expect("ACCT") != self.proxy["password"]:
                    raise ProxyRefused("530 Wrong firewall password")
            self.client.send(*reply)
        elif kind == 8:  # USER user@fireID@host; PASS password@firewall password
            rest, _, host = self.expect("USER").rpartition("@")
            user, _, firewall_user = rest.rpartition("@")
            self.check_host(host)
            self.check_firewall_user(firewall_user)
            self.connect_server()
            self.client.send(*self.server_exchange("USER " + user))
            password, _, firewall_password = self.expect("PASS").rpartition("@")
            if firewall_password != self.proxy["password"]:
                raise ProxyRefused("530 Wrong firewall password")
            self.client.send(*self.server_exchange("PASS " + password))
        else:
            raise ProxyRefused("502 The proxy does not know type %r" % kind)

    def run(self):
        try:
            self.client.send(*SCRIPT.get("greeting", ["220 Test FTP proxy of type %s ready" % self.kind]))
            self.log_in()
        except ProxyRefused as refusal:
            self.client.send(str(refusal))
            return self.close()
        except (ConnectionError, OSError):
            return self.close()
        self.relay()

    def relay(self):
        """Copies both ways until either side closes."""
        client, server = self.client.sock, self.server.sock
        if self.client.buffer:
            server.sendall(self.client.buffer)

        def copy(source, target):
            try:
                while True:
                    data = source.recv(65536)
                    if not data:
                        break
                    target.sendall(data)
            except OSError:
                pass
            for sock in (source, target):
                try:
                    sock.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

        back = threading.Thread(target=copy, args=(server, client), daemon=True)
        back.start()
        copy(client, server)
        back.join()
        self.close()

    def close(self):
        for lines in (self.client, self.server):
            if lines is not None:
                lines.sock.close()


def serve_proxy():
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", SCRIPT["port"]))
    listener.listen(16)
    report_port(listener.getsockname()[1])
    while True:
        client, _ = listener.accept()
        threading.Thread(target=ProxySession(client).run, daemon=True).start()


if __name__ == "__main__":
    serve_proxy() if "proxy" in SCRIPT else serve_files()
