#!/usr/bin/python3
"""A loopback SMTP peer for the e-mail tests.

Listens on 127.0.0.1 on a free port and prints the port on the first line
of standard output. Serves plain SMTP, TLS from the first byte (--tls ssl)
or STARTTLS (--tls starttls) with the given certificate, and the logins
LOGIN, PLAIN, CRAM-MD5 and DIGEST-MD5 (--mechanisms picks which are
offered) for one user. Every message received is written to --out as
N.eml, with N.info beside it (key=value lines) saying how it came: the envelope, the login
method used and whether the line was protected.
"""

import argparse
import asyncio
import base64
import hashlib
import hmac
import os
import secrets
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword, auth_mechanism

ALL_MECHANISMS = ["LOGIN", "PLAIN", "CRAM-MD5", "DIGEST-MD5"]
REALM = "corvantile.test"


def parse_digest(text):
    fields = {}
    rest = text
    while rest:
        key, _, rest = rest.partition("=")
        key = key.strip().lower()
        if rest.startswith('"'):
            value, _, rest = rest[1:].partition('"')
        else:
            value, _, rest = rest.partition(",")
            rest = "," + rest if rest else ""
        fields[key] = value
        rest = rest.lstrip(",").lstrip()
    return fields


def md5(data):
    return hashlib.md5(data).digest()


def digest_response(user, password, f, a2_prefix):
    a1 = md5(f"{user}:{f['realm']}:{password}".encode()) + \
        f":{f['nonce']}:{f['cnonce']}".encode()
    ha1 = hashlib.md5(a1).hexdigest()
    ha2 = hashlib.md5(f"{a2_prefix}:{f['digest-uri']}".encode()).hexdigest()
    text = f"{ha1}:{f['nonce']}:{f['nc']}:{f['cnonce']}:{f['qop']}:{ha2}"
    return hashlib.md5(text.encode()).hexdigest()


class Handler:
    def __init__(self, args):
        self.args = args
        self.count = 0

    def check(self, session, mechanism, login, password):
        ok = login == self.args.user and password == self.args.password
        if ok:
            session.corv_mechanism = mechanism
        return ok

    def authenticator(self, server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and self.check(
            session, mechanism, auth_data.login.decode(), auth_data.password.decode())
        # A refusal is answered by the server with 535.
        return AuthResult(success=ok, handled=False)

    @auth_mechanism("CRAM-MD5")
    async def auth_CRAM_MD5(self, server, args):
        challenge = f"<{secrets.token_hex(8)}@{REALM}>".encode()
        answer = await server.challenge_auth(challenge)
        if not isinstance(answer, bytes):
            return AuthResult(success=False, handled=True)
        user, _, given = answer.decode().rpartition(" ")
        expected = hmac.new(self.args.password.encode(), challenge, "md5").hexdigest()
        ok = hmac.compare_digest(given, expected) and self.check(
            server.session, "CRAM-MD5", user, self.args.password)
        return AuthResult(success=ok, handled=False)

    @auth_mechanism("DIGEST-MD5")
    async def auth_DIGEST_MD5(self, server, args):
        nonce = secrets.token_hex(12)
        challenge = f'realm="{REALM}",nonce="{nonce}",qop="auth",charset=utf-8,' \
                    'algorithm=md5-sess'
        answer = await server.challenge_auth(challenge)
        if not isinstance(answer, bytes):
            return AuthResult(success=False, handled=True)
        f = parse_digest(answer.decode())
        if f.get("nonce") != nonce or "cnonce" not in f or "digest-uri" not in f:
            return AuthResult(success=False, handled=False)
        f.setdefault("realm", REALM)
        f.setdefault("qop", "auth")
        user = f.get("username", "")
        expected = digest_response(user, self.args.password, f, "AUTHENTICATE")
        if not hmac.compare_digest(f.get("response", ""), expected):
            return AuthResult(success=False, handled=False)
        rspauth = digest_response(user, self.args.password, f, "")
        await server.challenge_auth(f"rspauth={rspauth}")
        ok = self.check(server.session, "DIGEST-MD5", user, self.args.password)
        return AuthResult(success=ok, handled=False)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.args.refuse:
            if self.args.refuse_text:
                return "550 " + self.args.refuse_text
            return f"550 5.1.1 <{address}>: Recipient address rejected: User unknown"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.args.require_auth and not session.authenticated:
            return "530 5.7.0 Authentication required"
        self.count += 1
        base = os.path.join(self.args.out, str(self.count))
        transport = server.transport
        info = "".join(f"{k}={v}\n" for k, v in (
            ("mail_from", envelope.mail_from),
            ("rcpt_tos", " ".join(envelope.rcpt_tos)),
            ("mechanism", getattr(session, "corv_mechanism", "")),
            ("tls", int(transport.get_extra_info("ssl_object") is not None)),
            ("starttls", int(server._original_transport is not None))))
        # The message first, then its description: the test waits for the
        # description and then finds both complete.
        for ending, data in ((".eml", envelope.original_content),
                             (".info", info.encode())):
            with open(base + ending + ".tmp", "wb") as f:
                f.write(data)
            os.rename(base + ending + ".tmp", base + ending)
        return "250 Message accepted for delivery"


def tls_context(args):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
    return context


async def main():
    # aiosmtpd warns about its own deprecated session fields on every login.
    warnings.simplefilter("ignore")
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--tls", choices=["none", "ssl", "starttls"], default="none")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--mechanisms", default=",".join(ALL_MECHANISMS))
    p.add_argument("--user", default="lab")
    p.add_argument("--password", default="secret")
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--require-auth", action="store_true")
    p.add_argument("--refuse-text", default="")
    args = p.parse_args()

    handler = Handler(args)
    offered = [m for m in args.mechanisms.split(",") if m]
    excluded = [m for m in ALL_MECHANISMS if m not in offered]
    context = tls_context(args) if args.tls != "none" else None

    def factory():
        return SMTP(handler, hostname="smtp.corvantile.test",
                    tls_context=context if args.tls == "starttls" else None,
                    authenticator=handler.authenticator, auth_require_tls=False,
                    auth_exclude_mechanism=excluded)

    loop = asyncio.get_running_loop()
    server = await loop.create_server(factory, "127.0.0.1", 0,
                                      ssl=context if args.tls == "ssl" else None)
    print(server.sockets[0].getsockname()[1], flush=True)
    # Ends when the test closes our standard input (or dies).
    reader = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
    await reader.read()
    server.close()


if __name__ == "__main__":
    asyncio.run(main())
