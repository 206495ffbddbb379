#!/usr/bin/python3
"""Test FTP server on 127.0.0.1: anonymous, read-only, serving --root, for catalogs and
pictures at ftp:// addresses. Debian's python3-pyftpdlib (hence the system's python3).
It writes its port to --port-file and stops by itself after --lifetime seconds or when
its parent process is gone."""
import argparse

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import ThreadedFTPServer
from server_lifetime import publish_port, stop_when_done


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--lifetime", type=int, default=3600)
    args = ap.parse_args()
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(args.root, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.masquerade_address = "127.0.0.1"
    server = ThreadedFTPServer(("127.0.0.1", 0), handler)
    publish_port(args.port_file, server.address[1])
    stop_when_done(args.lifetime, server.close_all)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    import logging
    logging.basicConfig(level=logging.WARNING)
    main()
