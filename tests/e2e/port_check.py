"""Can the tests serve on port 80 of the loopback addresses? The download
tests give each bare-host-name server a loopback address of its own (the
socket transport always connects to port 80), so they need the right to bind
that port and no server already listening on all addresses. Used by
scripts/test.sh before the run:

    python3 port_check.py

exits 1 with what is missing, in words, when the port cannot be had."""
import errno
import socket
import sys

ADDRESS = ("127.0.0.2", 80)


def problem(address=ADDRESS):
    """What stands in the way of serving on address, or "" when nothing does."""
    probe = socket.socket()
    try:
        probe.bind(address)
        return ""
    except OSError as error:
        where = "port %d of %s" % (address[1], address[0])
        if error.errno == errno.EACCES:
            return ("Cannot listen on %s: permission denied. The tests serve on port 80 of loopback addresses; run "
                    "them as root (or give python3 the right to bind low ports)." % where)
        if error.errno == errno.EADDRINUSE:
            return ("Cannot listen on %s: another program already listens there, probably a web server on all "
                    "addresses; stop it (service nginx stop) or make it listen on one address." % where)
        if error.errno == errno.EADDRNOTAVAIL:
            return ("Cannot listen on %s: the machine has no loopback address %s; bring the loopback interface up "
                    "with all of 127.0.0.0/8 (ip link set lo up)." % (where, address[0]))
        return "Cannot listen on %s: %s." % (where, error.strerror)
    finally:
        probe.close()


if __name__ == "__main__":
    reason = problem()
    if reason:
        print(reason, file=sys.stderr)
    sys.exit(1 if reason else 0)
