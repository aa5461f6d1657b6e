"""An FTP server on a free loopback port for the FTP tests.

Serves the directory given as the first argument to the user "u" with the password "p", with
every permission. Prints "READY <port>" when it listens.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_user('u', 'p', sys.argv[1], perm='elradfmwMT')
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.banner = 'test server ready'
    server = FTPServer(('127.0.0.1', 0), handler)
    print('READY', server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


main()
