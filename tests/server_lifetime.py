"""What the test servers share: each tells its port through a file, and each stops by
itself after its lifetime or once the process that started it is gone, so a run that
is killed leaves no server behind."""
import os
import threading
import time


def publish_port(port_file, port):
    """Writes the port whole: whoever waits for the file never reads half of it."""
    with open(port_file + ".tmp", "w") as f:
        f.write(str(port))
    os.replace(port_file + ".tmp", port_file)


def stop_when_done(lifetime, stop):
    """Calls stop() after lifetime seconds, or once the parent process is gone."""
    parent = os.getppid()
    deadline = time.time() + lifetime

    def watch():
        while time.time() < deadline and os.getppid() == parent:
            time.sleep(1)
        stop()

    threading.Thread(target=watch, daemon=True).start()
