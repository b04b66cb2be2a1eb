#!/usr/bin/env python3
"""A stand-in for the backup side of the app's server, for the backup
scenarios: it keeps what it receives.

    backup_server.py FOLDER

listens on a free port of 127.0.0.1 and prints "port N" once it does. An
upload stores the decoded backup under FOLDER/backups/<account>/<n>.pel
(the account is the hexadecimal form of "e-mail address|backup id") and
answers with the server's backup time between "<!" and "!>"; a download
gives the account's newest backup, "!already_i!" when the device names that
time already, or an empty answer; the backup-id recovery answers "OK" for
an address that has backups; the subscription and the backup-id
registration answer "success" and "OK"; a statistics upload is kept with
its headers under FOLDER/sharestat/<n>.pel and <n>.headers. The calendar's info-bar news is
the text of FOLDER/news.txt when there is one. Every request is logged to
FOLDER/requests.log as "METHOD PATH" and its eMail and BackupId headers.
"""
import base64
import binascii
import http.server
import os
import sys
import threading
import urllib.parse

FOLDER = sys.argv[1]
LOCK = threading.Lock()


def account_dir(email, backup_id):
    name = binascii.hexlify(("%s|%s" % (email, backup_id)).encode("utf-8")).decode("ascii")
    return os.path.join(FOLDER, "backups", name)


def stored(email, backup_id):
    folder = account_dir(email, backup_id)
    if not os.path.isdir(folder):
        return []
    return sorted((int(n.split(".")[0]) for n in os.listdir(folder) if n.endswith(".pel")))


def server_time(number):
    return "2026-01-15 10:%02d:%02d" % ((number // 60) % 60, number % 60)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, body, status=200):
        data = body if isinstance(body, bytes) else body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def record(self, path):
        with LOCK, open(os.path.join(FOLDER, "requests.log"), "a") as log:
            log.write("%s %s eMail=%s BackupId=%s\n" % (self.command, path, self.headers.get("eMail", ""),
                                                       self.headers.get("BackupId", "")))

    def handle_request(self):
        path = urllib.parse.urlsplit(self.path).path
        payload = self.body()
        self.record(path)
        email = self.headers.get("eMail", "")
        backup_id = self.headers.get("BackupId", "")
        if path == "/!uploaduserdata/upload_backup.php":
            try:
                data = base64.b64decode(payload, validate=False)
            except binascii.Error:
                return self.answer("Error: no backup received")
            if not email or not backup_id or not data:
                return self.answer("Error: no backup received")
            with LOCK:
                folder = account_dir(email, backup_id)
                os.makedirs(folder, exist_ok=True)
                numbers = stored(email, backup_id)
                number = (numbers[-1] if numbers else 0) + 1
                with open(os.path.join(folder, "%d.pel" % number), "wb") as f:
                    f.write(data)
            return self.answer("OK! Your backup is saved. <!%s!>" % server_time(number))
        if path == "/!uploaduserdata/upload_sharestat.php":
            # The statistics upload: its decoded file and every header it
            # came with, kept as received.
            with LOCK:
                folder = os.path.join(FOLDER, "sharestat")
                os.makedirs(folder, exist_ok=True)
                number = len([n for n in os.listdir(folder) if n.endswith(".pel")]) + 1
                with open(os.path.join(folder, "%d.pel" % number), "wb") as f:
                    f.write(base64.b64decode(payload, validate=False))
                with open(os.path.join(folder, "%d.headers" % number), "w") as f:
                    for name, value in self.headers.items():
                        f.write("%s: %s\n" % (name, value))
            return self.answer("OK! Thank you for sharing.")
        if path == "/!uploaduserdata/download_backup.php":
            with LOCK:
                numbers = stored(email, backup_id)
                if not numbers:
                    return self.answer("")
                known = self.headers.get("BackupTime", "")
                if known and known >= server_time(numbers[-1]):
                    return self.answer("!already_i!")
                with open(os.path.join(account_dir(email, backup_id), "%d.pel" % numbers[-1]), "rb") as f:
                    return self.answer(f.read())
        if path == "/!uploaduserdata/recover-backupid.php":
            root = os.path.join(FOLDER, "backups")
            prefix = binascii.hexlify(("%s|" % email).encode("utf-8")).decode("ascii")
            found = os.path.isdir(root) and any(n.startswith(prefix) for n in os.listdir(root))
            return self.answer("OK" if found and email else "No Backup-ID found for this eMail address.")
        if path == "/!uploaduserdata/upload_subscription.php":
            return self.answer("success")
        if path == "/!uploaduserdata/sendAutoBackupID.php":
            return self.answer("OK")
        if path == "/!extras/pelunx_infobartext.php":
            news = os.path.join(FOLDER, "news.txt")
            if os.path.exists(news):
                with open(news, "rb") as f:
                    return self.answer(f.read().strip())
            return self.answer("")
        return self.answer("not found", 404)

    do_GET = handle_request
    do_POST = handle_request


def main():
    os.makedirs(FOLDER, exist_ok=True)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print("port %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
