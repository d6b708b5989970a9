#!/usr/bin/env python3
"""Makes the small examples file of the README: a vase (a closed surface of revolution, PLY),
an image of it in its start orientation (its outline as bright pixels, PNG) and a cloud of
points on its surface with a little noise, as recovered ("x y z" text). The vase is 4 cm
tall; the mesh and the cloud give its lengths in mm."""
import math
import random
import struct
import zlib

SEGMENTS = 32
RINGS = 16
ROTATION = (20.0, -30.0, 0.0)  # degrees about x, y and z, as in vase.hvx
DISTANCE = 50.0  # the object distance the program shows it at (cm)
SIDE = 128  # the image's pixels a side
MM = 40.0 / 12.0  # mm a unit of the shape below, which is 12 units tall


def radius(y):
    return 2.5 + 1.2 * math.sin((y + 6.0) / 12.0 * 1.6 * math.pi) + 0.4 * (y + 6.0) / 12.0


def mesh():
    verts = []
    for i in range(RINGS + 1):
        y = -6.0 + 12.0 * i / RINGS
        r = radius(y)
        for j in range(SEGMENTS):
            a = 2.0 * math.pi * j / SEGMENTS
            verts.append((r * math.cos(a), y, -r * math.sin(a)))
    bottom = len(verts)
    verts.append((0.0, -6.0, 0.0))
    top = len(verts)
    verts.append((0.0, 6.0, 0.0))
    tris = []
    for i in range(RINGS):
        for j in range(SEGMENTS):
            a = i * SEGMENTS + j
            b = i * SEGMENTS + (j + 1) % SEGMENTS
            c = a + SEGMENTS
            d = b + SEGMENTS
            tris.append((a, b, d))
            tris.append((a, d, c))
    for j in range(SEGMENTS):
        tris.append((bottom, (j + 1) % SEGMENTS, j))
        tris.append((top, RINGS * SEGMENTS + j, RINGS * SEGMENTS + (j + 1) % SEGMENTS))
    return verts, tris


def rotate(p):
    rx, ry, rz = (math.radians(a) for a in ROTATION)
    x, y, z = p
    y, z = y * math.cos(rx) - z * math.sin(rx), y * math.sin(rx) + z * math.cos(rx)
    x, z = x * math.cos(ry) + z * math.sin(ry), -x * math.sin(ry) + z * math.cos(ry)
    x, y = x * math.cos(rz) - y * math.sin(rz), x * math.sin(rz) + y * math.cos(rz)
    return x, y, z


def outline(verts, tris):
    n = len(verts)
    c = [sum(v[k] for v in verts) / n for k in range(3)]
    proj = []
    for v in verts:
        x, y, z = rotate(tuple((v[k] - c[k]) * MM / 10.0 for k in range(3)))
        proj.append((x / (DISTANCE - z), y / (DISTANCE - z)))
    xs = [p[0] for p in proj]
    ys = [p[1] for p in proj]
    span = max(max(xs) - min(xs), max(ys) - min(ys)) * 1.1
    cx, cy = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    px = [((p[0] - cx) / span + 0.5) * SIDE for p in proj]
    py = [(0.5 - (p[1] - cy) / span) * SIDE for p in proj]
    inside = [[False] * SIDE for _ in range(SIDE)]
    for t in tris:
        ax, bx, cx_ = (px[i] for i in t)
        ay, by, cy_ = (py[i] for i in t)
        for row in range(max(0, int(min(ay, by, cy_))), min(SIDE, int(max(ay, by, cy_)) + 1)):
            for col in range(max(0, int(min(ax, bx, cx_))), min(SIDE, int(max(ax, bx, cx_)) + 1)):
                x, y = col + 0.5, row + 0.5
                d1 = (bx - ax) * (y - ay) - (by - ay) * (x - ax)
                d2 = (cx_ - bx) * (y - by) - (cy_ - by) * (x - bx)
                d3 = (ax - cx_) * (y - cy_) - (ay - cy_) * (x - cx_)
                if (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0):
                    inside[row][col] = True
    grey = bytearray()
    for row in range(SIDE):
        grey.append(0)
        for col in range(SIDE):
            edge = inside[row][col] and any(
                not (0 <= row + dr < SIDE and 0 <= col + dc < SIDE and inside[row + dr][col + dc])
                for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            grey.append(255 if edge else 0)
    return bytes(grey)


def png(grey):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    head = struct.pack(">IIBBBBB", SIDE, SIDE, 8, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(grey, 9))
            + chunk(b"IEND", b""))


def main():
    verts, tris = mesh()
    with open("vase.ply", "w") as f:
        f.write("ply\nformat ascii 1.0\ncomment a vase, mm\n")
        f.write("element vertex %d\nproperty float x\nproperty float y\nproperty float z\n"
                % len(verts))
        f.write("element face %d\nproperty list uchar int vertex_indices\nend_header\n"
                % len(tris))
        for v in verts:
            f.write("%.4f %.4f %.4f\n" % tuple(x * MM for x in v))
        for t in tris:
            f.write("3 %d %d %d\n" % t)
    with open("vase-view.png", "wb") as f:
        f.write(png(outline(verts, tris)))
    rng = random.Random(7)
    with open("vase-recovered.txt", "w") as f:
        f.write("# points recovered from vase-view.png, mm\n")
        for _ in range(1500):
            y = rng.uniform(-6.0, 6.0)
            a = rng.uniform(0.0, 2.0 * math.pi)
            r = radius(y) + rng.gauss(0.0, 0.08)
            f.write("%.3f %.3f %.3f\n" % (r * math.cos(a) * MM, y * MM, -r * math.sin(a) * MM))


if __name__ == "__main__":
    main()
