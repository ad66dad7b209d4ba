# Reads the requests the web stand-in kept: the request line and the parts of
# the form the program posted (name, file name or None, bytes).
import glob


def form(path):
    raw = open(path, "rb").read()
    head, body = raw.split(b"\r\n\r\n", 1)
    boundary = b"\r\n-----------------------------7d33992b80330"
    assert body.endswith(boundary + b"--\r\n"), "closing line"
    parts = []
    for chunk in body[:-len(boundary) - 4].split(boundary)[1:]:
        header, content = chunk.split(b"\r\n\r\n", 1)
        name = header.split(b'name="', 1)[1].split(b'"', 1)[0].decode()
        file = header.split(b'filename="', 1)[1].split(b'"', 1)[0].decode() if b"filename=" in header else None
        parts.append((name, file, content))
    return head.split(b"\r\n", 1)[0].decode(), parts


def requests(folder):
    """The requests kept in `folder`, in the order they came."""
    return sorted(glob.glob(folder + "/request-*.bin"), key=lambda p: int(p.rsplit("-", 1)[1][:-4]))
