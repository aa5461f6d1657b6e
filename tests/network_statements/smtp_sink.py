"""An SMTP server on a free loopback port for the MAIL tests.

Prints "READY <port>" when it listens. For every message it writes into the directory given as
the first argument: envelope (the HELO name, the sender and each recipient, one per line),
headers (To, Cc, Subject, X-Mailer, Organization and From as Python's email parser reads them) and part1,
part2, ... (the decoded bytes of each part, with its file name in partN.name).
"""
import asyncio
import email
import os
import sys

from aiosmtpd.smtp import SMTP


class Sink:
    def __init__(self, directory):
        self.directory = directory

    def write(self, name, data):
        with open(os.path.join(self.directory, name), 'wb') as out:
            out.write(data)

    async def handle_DATA(self, server, session, envelope):
        lines = [session.host_name, envelope.mail_from] + list(envelope.rcpt_tos)
        self.write('envelope', '\n'.join(lines).encode() + b'\n')
        message = email.message_from_bytes(envelope.original_content)
        headers = ['%s: %s' % (name, message.get(name, '<none>'))
                   for name in ('From', 'To', 'Cc', 'Subject', 'X-Mailer', 'Organization')]
        self.write('headers', '\n'.join(headers).encode() + b'\n')
        parts = [part for part in message.walk() if not part.is_multipart()]
        for number, part in enumerate(parts, 1):
            self.write('part%d' % number, part.get_payload(decode=True))
            self.write('part%d.name' % number, (part.get_filename() or '').encode())
        return '250 Message accepted'


async def main():
    loop = asyncio.get_running_loop()
    server = await loop.create_server(lambda: SMTP(Sink(sys.argv[1])), '127.0.0.1', 0)
    print('READY', server.sockets[0].getsockname()[1], flush=True)
    await asyncio.Event().wait()


asyncio.run(main())
