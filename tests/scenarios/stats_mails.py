#!/usr/bin/env python3
"""Reads the mails of a documents folder's outbox with Python's own e-mail
parser, as a mail program would, and prints each one for the statistics
scenarios to compare: the subject, the plain-text body, and every attachment
with its type and whether it is a JPEG picture.

    stats_mails.py DOCS
"""
import email
import email.policy
import pathlib
import sys


def main():
    outbox = pathlib.Path(sys.argv[1]) / "Outbox"
    for path in sorted(outbox.glob("*.eml")):
        message = email.message_from_bytes(path.read_bytes(), policy=email.policy.default)
        print("subject:", message["subject"])
        print("to:", message["to"] or "")
        body = message.get_body(preferencelist=("plain",))
        text = body.get_content() if body is not None else ""
        text = text.replace("\r\n", "\n")
        # The composer ends the text with a line end of its own.
        if text.endswith("\n"):
            text = text[:-1]
        print("body:")
        print(text, end="" if text.endswith("\n") else "\n")
        for part in message.iter_attachments():
            data = part.get_content()
            kind = "jpeg" if data[:3] == b"\xff\xd8\xff" else "not a jpeg"
            print("attachment:", part.get_filename(), part.get_content_type(), kind)
        print("--")


if __name__ == "__main__":
    main()
