#!/usr/bin/python3
"""A mail server on the loopback for the alert tests (python3-aiosmtpd).

Prints "PORT <n>" once it listens, then one JSON line per accepted message:
{"from", "to", "subject" (decoded), "message_id", "body" (decoded), "raw" bytes' length}.
Modes: plain, starttls, tls (implicit), hang (accepts and never answers), garbage,
hold (takes the whole message, prints "HELD" and never answers after its end), nocode
(a greeting with no reply code, then silence).
With --user/--password every message needs AUTH. A recipient starting with "refused" gets 550.
"""
import argparse
import asyncio
import email
import email.policy
import json
import signal
import socket
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("refused"):
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.content, policy=email.policy.default)
        record = {
            "from": envelope.mail_from,
            "to": envelope.rcpt_tos,
            "subject": str(message["subject"]),
            "message_id": str(message["message-id"]),
            "date": str(message["date"]),
            "content_type": message.get_content_type(),
            "charset": message.get_content_charset(),
            "body": message.get_content(),
            "raw_bytes": len(envelope.content),
        }
        print("MAIL " + json.dumps(record, ensure_ascii=True), flush=True)
        return "250 2.0.0 Ok: queued as test"


class HoldingHandler(Handler):
    async def handle_DATA(self, server, session, envelope):
        print("HELD", flush=True)
        await asyncio.Event().wait()


def tls_context(cert, key):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    return context


def raw_server(port, mode):
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(8)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)
        if mode == "garbage":
            connection.sendall(b"220-\x00\xff this is no mail server\r\n999 \xfe\xff\r\n")
        elif mode == "nocode":
            connection.sendall(b"this is no mail server\r\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--mode", default="plain")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password")
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))

    if args.mode in ("hang", "garbage", "nocode"):
        raw_server(args.port, args.mode)
        return

    port = args.port
    if port == 0:
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
        probe.close()

    options = {}
    if args.user:
        def authenticate(server, session, envelope, mechanism, auth_data):
            ok = (auth_data.login.decode() == args.user and
                  auth_data.password.decode() == args.password)
            # handled=False: aiosmtpd answers a refusal itself with 535.
            return AuthResult(success=ok, handled=False)
        options.update(authenticator=authenticate, auth_required=True,
                       auth_require_tls=args.mode == "starttls")
    if args.mode == "starttls":
        options.update(tls_context=tls_context(args.cert, args.key), require_starttls=True)
    if args.mode == "tls":
        options.update(ssl_context=tls_context(args.cert, args.key))
    handler = HoldingHandler() if args.mode == "hold" else Handler()
    controller = Controller(handler, hostname="127.0.0.1", port=port, **options)
    controller.start()
    print("PORT %d" % port, flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    main()
