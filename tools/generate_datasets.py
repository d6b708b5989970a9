#!/usr/bin/env python3
"""Generates scenes/data/real_datasets.*, the built-in data of the six real-object examples.

The real object is a small chair of twelve closed parts (four legs, a seat, two back posts, a top
and a lower back rail and three back slats), each a box with rounded edges, about 7 cm wide, 10 cm
high and 9 cm deep, standing about 30 cm in front of the model origin.

Image u is what the viewer sees of the chair in start orientation u in the image pane: the mesh
turned by rotation u and shrunk by REAL_OBJECT_DISPLAY_SCALE about its centroid at the default
object distance, projected onto the image plane at a quarter of that distance and sampled on the
pixel grid that the image placement tables of example u define. A z-buffer of part and face
numbers gives the visible contours: the outline, the edges between the faces of a part (the middle
of each rounded edge) and the edges where one part meets or hides another. They are thinned to one
pixel and chained into 8-connected runs of whole-pixel coordinates, rows growing downward.

Recovered shape u is the 3D shape behind image u: the visible surface point of every contour
pixel, in the camera frame of orientation u (the chair turned about its centroid), smoothed and
resampled to 0.25 mm along each contour, scaled so that the right pane shows it at the size of the
left pane's chair, with a small smooth recovery error, and centred on (0, 0, -20). Its centred
depth is stored with the sign conventions the drawing undoes: RECOVERED_DEPTH_FLIP for sets whose
depth came out reversed, and a mirrored depth axis for sets 2, 3 and 4.

Everything is computed from the values as written (rounded vertices, stored rotations), so the
tables agree with what the program draws from them. The output is the same on every run.

Usage:
    python3 tools/generate_datasets.py             rewrite the committed files
    python3 tools/generate_datasets.py --check     regenerate into a temporary folder and fail if
                                                   a committed file differs
    python3 tools/generate_datasets.py --output DIR    write the files into DIR
    python3 tools/generate_datasets.py --preview DIR   also write each image as a PGM picture
"""

import argparse
import difflib
import math
import os
import sys
import tempfile

REPO_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COMMITTED_DIR = os.path.join(REPO_ROOT, "scenes", "data")
HEADER_NAME = "real_datasets.h"
MESH_NAME = "real_datasets.cpp"
POINTS_NAME = "real_datasets_points.cpp"
OUTPUT_NAMES = (HEADER_NAME, MESH_NAME, POINTS_NAME)

EXAMPLE_COUNT = 6

# --- the fixed tables ----------------------------------------------------------------------------

# Start orientation of each example, by rows, as stored.
ROTATIONS = [
    (0.5682, -0.0217, 0.8226, 0.6536, 0.6193, -0.4351, -0.5, 0.7849, 0.366),
    (0.852869, 0.0584308, -0.518846, -0.150384, 0.979098, -0.136935, 0.5, 0.194813, 0.843829),
    (0.5862, -0.1078, 0.8029, 0.3954, 0.9031, -0.1674, -0.7071, 0.4156, 0.5721),
    (0.645974, -0.0107047, -0.763284, -0.287606, 0.922805, -0.256346, 0.707107, 0.385118,
     0.59303),
    (0.3009, 0.3282, 0.8954, 0.3993, 0.8093, -0.4308, -0.866, 0.4872, 0.1125),
    (0.433013, -0.298069, -0.850679, -0.25, 0.867006, -0.431045, 0.866025, 0.399318, 0.300908),
]
ROTATION_INDEX = [0, 1, 2, 3, 4, 5]

IMAGE_SCALE_X = [0.00281, 0.00283, 0.00281, 0.00282, 0.00282, 0.0028]
IMAGE_SCALE_Y = [0.00263, 0.00265, 0.00263, 0.00264, 0.00264, 0.00263]
IMAGE_OFFSET_X = [-0.011, -0.018, -0.027, -0.007, -0.024, -0.02]
IMAGE_OFFSET_Y = [-0.121, -0.126, -0.121, -0.124, -0.118, -0.131]

RECOVERED_DEPTH_FLIP = [1, 0, 1, 0, 1, 0]
MIRRORED_SETS = (2, 3, 4)  # stored with the depth axis mirrored; the drawing negates z on reading

REAL_OBJECT_DISPLAY_SCALE = 0.5
RECOVERED_DISPLAY_SCALE = 0.5
RECOVERED_POINT_SIZE = 3.0

# The viewing set-up the images are made for: the default object distance, and the image plane at
# a quarter of it.
OBJECT_DISTANCE = 50.0
IMAGE_DISTANCE = 0.25 * OBJECT_DISTANCE

# --- the chair -----------------------------------------------------------------------------------

CHAIR_CENTRE_Z = -30.0  # depth of the middle of the chair's bounding box
BACK_BASE_Y = -0.8     # height from which the back leans
BACK_LEAN = 0.33       # backward lean of the back (cm of depth per cm of height)
DECIMALS = 4           # vertices and points are written to this many decimals


class Part:
    """One closed part: vertices, triangles (indices into its own vertices) and, per triangle,
    the face of the rounded box it belongs to (0..5), which tells edges between faces apart."""

    def __init__(self, name, vertices, triangles, faces):
        self.name = name
        self.vertices = vertices
        self.triangles = triangles
        self.faces = faces


def arc_coordinates(half, radius, flat_segments, arc_steps):
    """Grid coordinates along one axis of a rounded box: the flat middle in equal steps, and at
    both ends the steps whose directions turn by equal angles up to 45 degrees."""
    inner = half - radius
    flat = [-inner + 2.0 * inner * i / flat_segments for i in range(flat_segments + 1)]
    arc = [inner + radius * math.tan(math.pi / 4.0 * k / arc_steps)
           for k in range(1, arc_steps + 1)]
    return [-a for a in reversed(arc)] + flat + arc


def rounded_box(name, half, radius, segments, deform, arc_steps=2):
    """A box of half sizes 'half' with edges and corners rounded to 'radius', centred on the
    origin, then moved by 'deform' (a smooth map that keeps the orientation). Each rounded edge
    turns through a quarter turn in 2 * arc_steps facets.

    The surface is the grid on the faces of the outer box, each grid point Q moved to
    I + radius * unit(Q - I), I being Q clamped to the inner box: flat on the faces, quarter
    cylinders along the edges and eighth spheres at the corners. Grid points shared by two faces
    are one vertex, so the surface is closed."""
    axes = [arc_coordinates(half[a], radius, segments[a], arc_steps) for a in range(3)]
    inner = [half[a] - radius for a in range(3)]
    sizes = [len(c) for c in axes]
    index = {}
    vertices = []

    def vertex(key):
        if key not in index:
            q = [axes[a][key[a]] for a in range(3)]
            c = [max(-inner[a], min(inner[a], q[a])) for a in range(3)]
            d = [q[a] - c[a] for a in range(3)]
            length = math.sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])
            p = [c[a] + radius * d[a] / length for a in range(3)]
            index[key] = len(vertices)
            vertices.append((p, deform(p)))
        return index[key]

    triangles = []
    faces = []
    for axis in range(3):
        u_axis, v_axis = (axis + 1) % 3, (axis + 2) % 3
        for side in (1, 0):
            fixed = sizes[axis] - 1 if side else 0
            face = 2 * axis + (0 if side else 1)
            for i in range(sizes[u_axis] - 1):
                for j in range(sizes[v_axis] - 1):
                    corners = []
                    for du, dv in ((0, 0), (1, 0), (1, 1), (0, 1)):
                        key = [0, 0, 0]
                        key[axis] = fixed
                        key[u_axis] = i + du
                        key[v_axis] = j + dv
                        corners.append(vertex(tuple(key)))
                    # u x v points along +axis: counter-clockwise seen from outside on the
                    # positive side, clockwise on the negative side.
                    if not side:
                        corners.reverse()
                    a, b, c, d = corners
                    # Split along the shorter diagonal, for better-shaped facets on the corners.
                    pa, pb, pc, pd = (vertices[k][0] for k in corners)
                    if dist2(pa, pc) <= dist2(pb, pd):
                        triangles += [(a, b, c), (a, c, d)]
                    else:
                        triangles += [(a, b, d), (b, c, d)]
                    faces += [face, face]
    return Part(name, [v[1] for v in vertices], triangles, faces)


def dist2(p, q):
    return (p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 + (p[2] - q[2]) ** 2


def leg(name, top, bottom_offset, top_y, bottom_y, top_size, bottom_size):
    """A leg of square section tapering from top_size to bottom_size, its top centred on 'top'
    (x, z) at height top_y, its foot moved by bottom_offset (x, z) at height bottom_y."""
    length = top_y - bottom_y
    half = (top_size / 2.0, length / 2.0, top_size / 2.0)

    def deform(p):
        t = (half[1] - p[1]) / length  # 0 at the top, 1 at the foot
        taper = 1.0 + (bottom_size / top_size - 1.0) * t
        return (top[0] + p[0] * taper + bottom_offset[0] * t,
                top_y - half[1] + p[1],
                top[1] + p[2] * taper + bottom_offset[1] * t)

    return rounded_box(name, half, 0.12, (1, 12, 1), deform, arc_steps=3)


def back_piece(name, centre, size, radius, segments):
    """A piece of the chair's back: a rounded box centred on 'centre' as if the back stood
    upright, then leant backward with the whole back (a shear of depth by height)."""
    half = tuple(s / 2.0 for s in size)

    def deform(p):
        y = centre[1] + p[1]
        return (centre[0] + p[0], y, centre[2] + p[2] - BACK_LEAN * (y - BACK_BASE_Y))

    return rounded_box(name, half, radius, segments, deform)


def build_chair():
    """The twelve parts in their order in the tables, placed so that the bounding box is centred
    on (0, 0, CHAIR_CENTRE_Z); vertices rounded as written."""
    parts = []
    seat_top = -0.3
    for name, x, z, dx, dz in (("front left leg", -3.05, 3.2, -0.08, 0.7),
                               ("front right leg", 3.05, 3.2, 0.08, 0.7),
                               ("back right leg", 3.05, -2.45, 0.08, -0.45),
                               ("back left leg", -3.05, -2.45, -0.08, -0.45)):
        parts.append(leg(name, (x, z), (dx, dz), -0.55, -5.0, 0.62, 0.44))

    def seat_deform(p):
        return (p[0], p[1] + seat_top - 0.275, p[2] + 0.35)

    parts.append(rounded_box("seat", (3.5, 0.275, 3.25), 0.18, (10, 1, 10), seat_deform))
    post_height = 5.0 - BACK_BASE_Y
    for name, x in (("left back post", -3.0), ("right back post", 3.0)):
        parts.append(back_piece(name, (x, BACK_BASE_Y + post_height / 2.0, -2.55),
                                (0.5, post_height, 0.55), 0.12, (1, 4, 1)))
    parts.append(back_piece("top rail", (0.0, 4.3, -2.55), (5.8, 0.8, 0.3), 0.1, (3, 1, 1)))
    parts.append(back_piece("lower rail", (0.0, 1.0, -2.55), (5.8, 0.36, 0.28), 0.09, (3, 1, 1)))
    for name, x in (("left slat", -1.35), ("middle slat", 0.0), ("right slat", 1.35)):
        parts.append(back_piece(name, (x, 2.55, -2.55), (0.45, 3.3, 0.2), 0.07, (1, 2, 1)))

    lo = [min(v[a] for p in parts for v in p.vertices) for a in range(3)]
    hi = [max(v[a] for p in parts for v in p.vertices) for a in range(3)]
    shift = [-(lo[0] + hi[0]) / 2.0, -(lo[1] + hi[1]) / 2.0, CHAIR_CENTRE_Z - (lo[2] + hi[2]) / 2.0]
    for p in parts:
        p.vertices = [tuple(rounded(v[a] + shift[a]) for a in range(3)) for v in p.vertices]
    return parts


def rounded(value):
    value = round(value, DECIMALS)
    return 0.0 if value == 0.0 else value  # no negative zero in the tables


# --- small vector helpers ------------------------------------------------------------------------

def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def rotate(m, v):
    return (m[0] * v[0] + m[1] * v[1] + m[2] * v[2],
            m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2])


def centroid(points):
    n = len(points)
    s = [0.0, 0.0, 0.0]
    for p in points:
        s[0] += p[0]
        s[1] += p[1]
        s[2] += p[2]
    f = 1.0 / n
    return (s[0] * f, s[1] * f, s[2] * f)


# --- the images ----------------------------------------------------------------------------------

class Image:
    """The visible surface of the chair on the pixel grid of one example's image."""

    def __init__(self, example, vertices, triangles, keys):
        self.example = example
        self.triangles = triangles
        m = ROTATIONS[ROTATION_INDEX[example]]
        # The centroid as the program computes it from the vertices as written.
        ctr = centroid(vertices)
        s = REAL_OBJECT_DISPLAY_SCALE
        self.ctr = ctr
        # Eye coordinates, as the image pane draws the mesh.
        self.eye = []
        for p in vertices:
            q = rotate(m, sub(p, ctr))
            self.eye.append((s * q[0] + ctr[0], s * q[1] + ctr[1],
                             s * q[2] + ctr[2] - OBJECT_DISTANCE))
        sx, sy = IMAGE_SCALE_X[example], IMAGE_SCALE_Y[example]
        ox, oy = IMAGE_OFFSET_X[example], IMAGE_OFFSET_Y[example]
        self.sx, self.sy, self.ox, self.oy = sx, sy, ox, oy
        screen = []
        for e in self.eye:
            f = IMAGE_DISTANCE / -e[2]
            screen.append(((e[0] * f - ox) / sx, -(e[1] * f - oy) / sy, 1.0 / -e[2]))
        self.x0 = int(math.floor(min(p[0] for p in screen))) - 2
        self.y0 = int(math.floor(min(p[1] for p in screen))) - 2
        self.width = int(math.ceil(max(p[0] for p in screen))) + 3 - self.x0
        self.height = int(math.ceil(max(p[1] for p in screen))) + 3 - self.y0
        n = self.width * self.height
        self.depth = [0.0] * n   # 1 / distance of the nearest surface; 0 where nothing is
        self.tri = [-1] * n      # the triangle seen at each pixel
        self.key = [-1] * n      # part and face seen at each pixel
        for t, (i0, i1, i2) in enumerate(triangles):
            e0, e1, e2 = self.eye[i0], self.eye[i1], self.eye[i2]
            # Back faces of closed parts are always hidden.
            if dot(cross(sub(e1, e0), sub(e2, e1)), e0) >= 0.0:
                continue
            self.raster(t, keys[t], screen[i0], screen[i1], screen[i2])

    def raster(self, t, key, a, b, c):
        """Draws one triangle into the buffers, sampling at whole pixels."""
        x0, y0, w = self.x0, self.y0, self.width
        ax, ay, bx, by, cx, cy = a[0] - x0, a[1] - y0, b[0] - x0, b[1] - y0, c[0] - x0, c[1] - y0
        area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax)
        if area == 0.0:
            return
        sign = 1.0 if area > 0.0 else -1.0
        inv = 1.0 / area
        edges = ((ax, ay, bx, by), (bx, by, cx, cy), (cx, cy, ax, ay))
        for py in range(max(0, math.ceil(min(ay, by, cy))),
                        min(self.height - 1, math.floor(max(ay, by, cy))) + 1):
            # The span of this row inside the triangle: each edge function
            # (qx - px) (y - py) - (qy - py) (x - px), taken with the sign of the area, is >= 0.
            lo, hi = 0.0, w - 1.0
            for px0, py0, px1, py1 in edges:
                slope = -(py1 - py0) * sign
                offset = ((px1 - px0) * (py - py0) + (py1 - py0) * px0) * sign
                if slope > 0.0:
                    lo = max(lo, -offset / slope)
                elif slope < 0.0:
                    hi = min(hi, -offset / slope)
                elif offset < 0.0:
                    hi = -1.0
            row = py * w
            for px in range(math.ceil(lo - 1e-9), math.floor(hi + 1e-9) + 1):
                l1 = ((px - ax) * (cy - ay) - (py - ay) * (cx - ax)) * inv
                l2 = ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) * inv
                z = a[2] + (b[2] - a[2]) * l1 + (c[2] - a[2]) * l2
                i = row + px
                if z > self.depth[i]:
                    self.depth[i] = z
                    self.tri[i] = t
                    self.key[i] = key

    def contour_mask(self):
        """Pixels on the visible contours, one pixel thick: of two neighbours that see different
        parts or faces (or the background), the one in front is marked."""
        w, h = self.width, self.height
        key, depth = self.key, self.depth
        mask = bytearray(w * h)
        for y in range(h):
            for x in range(w):
                i = y * w + x
                for j in ((i + 1) if x + 1 < w else -1, (i + w) if y + 1 < h else -1):
                    if j < 0 or key[i] == key[j]:
                        continue
                    mask[i if depth[i] >= depth[j] else j] = 1
        thin(mask, w, h)
        return mask

    def surface_point(self, px, py):
        """Camera-frame point (the chair turned about its centroid, full size) seen through image
        pixel (px, py), or None."""
        i = (py - self.y0) * self.width + (px - self.x0)
        t = self.tri[i]
        if t < 0:
            return None
        return self.tri_plane_point(t, px, py)

    def tri_plane_point(self, t, px, py):
        """Where the ray through image pixel (px, py) meets the plane of triangle t, taken back
        from the image pane's drawing to the camera frame."""
        i0, i1, i2 = self.triangles[t]
        e0, e1, e2 = self.eye[i0], self.eye[i1], self.eye[i2]
        n = cross(sub(e1, e0), sub(e2, e0))
        ray = (self.ox + self.sx * px, self.oy - self.sy * py, -IMAGE_DISTANCE)
        f = dot(n, e0) / dot(n, ray)
        e = (ray[0] * f, ray[1] * f, ray[2] * f)
        s = REAL_OBJECT_DISPLAY_SCALE
        c = self.ctr
        return ((e[0] - c[0]) / s, (e[1] - c[1]) / s, (e[2] - c[2] + OBJECT_DISTANCE) / s)


def thin(mask, w, h):
    """Zhang-Suen thinning in place: lines one pixel thick, still 8-connected."""
    def neighbours(i):
        return (mask[i - w], mask[i - w + 1], mask[i + 1], mask[i + w + 1],
                mask[i + w], mask[i + w - 1], mask[i - 1], mask[i - w - 1])

    changed = True
    while changed:
        changed = False
        for step in (0, 1):
            remove = []
            for y in range(1, h - 1):
                for x in range(1, w - 1):
                    i = y * w + x
                    if not mask[i]:
                        continue
                    p = neighbours(i)
                    b = sum(p)
                    if b < 2 or b > 6:
                        continue
                    a = sum(1 for k in range(8) if not p[k] and p[(k + 1) % 8])
                    if a != 1:
                        continue
                    p2, p4, p6, p8 = p[0], p[2], p[4], p[6]
                    if step == 0 and (p2 and p4 and p6 or p4 and p6 and p8):
                        continue
                    if step == 1 and (p2 and p4 and p8 or p2 and p6 and p8):
                        continue
                    remove.append(i)
            for i in remove:
                mask[i] = 0
            changed = changed or bool(remove)


STEPS = ((1, 0), (0, 1), (-1, 0), (0, -1), (1, 1), (-1, 1), (-1, -1), (1, -1))
MIN_RUN = 4


def chains(mask, w, h):
    """The contour pixels as runs of 8-connected pixels (grid coordinates), longest first. A walk
    steps to a side neighbour before a diagonal one, so that no pixel of a staircase is left
    behind, and otherwise keeps as straight as the contour allows; where the contour branches, the
    branch becomes a run of its own. Runs of fewer than MIN_RUN pixels (thinning leaves a few
    stubs at junctions) are dropped."""
    seen = bytearray(w * h)
    order = [i for i in range(w * h) if mask[i]]

    def free_neighbours(i):
        x, y = i % w, i // w
        out = []
        for dx, dy in STEPS:
            nx, ny = x + dx, y + dy
            if 0 <= nx < w and 0 <= ny < h:
                j = ny * w + nx
                if mask[j] and not seen[j]:
                    out.append((dx, dy, j))
        return out

    # Start at line ends where there are any, so that open contours are walked end to end.
    ends = [i for i in order if len(free_neighbours(i)) == 1]
    runs = []
    branches = []  # pixels next to a walked run, where a branch may start
    starts = iter(ends + order)
    while True:
        start = None
        while branches:
            j = branches.pop()
            if not seen[j]:
                start = j
                break
        if start is None:
            start = next((i for i in starts if not seen[i]), None)
            if start is None:
                break
        run = [start]
        seen[start] = 1
        direction = (0, 0)
        while True:
            here = run[-1]
            options = free_neighbours(here)
            if not options:
                break
            options.sort(key=lambda o: (abs(o[0]) + abs(o[1]),
                                        -(o[0] * direction[0] + o[1] * direction[1])))
            dx, dy, j = options[0]
            branches += [o[2] for o in options[1:]]
            direction = (dx, dy)
            seen[j] = 1
            run.append(j)
        if len(run) >= MIN_RUN:
            runs.append([(i % w, i // w) for i in run])
    runs.sort(key=lambda r: -len(r))
    return runs


# --- the recovered shapes ------------------------------------------------------------------------

RECOVERED_SPACING = 0.025     # cm between recovered points (0.25 mm)
MAX_STEP = 0.12               # cm (camera frame); a longer step between pixels leaves the surface
SMOOTHING = 2                 # pixels either side averaged along a contour
# Per example: error of the recovered depth scale, of the two image axes' scales, and the
# amplitude (cm, camera frame) and phase of a smooth bend of the recovered depth.
RECOVERY_ERRORS = [
    (0.05, 0.012, -0.008, 0.12, 0.3),
    (-0.04, -0.01, 0.014, 0.10, 1.7),
    (0.06, 0.009, 0.011, 0.14, 2.9),
    (-0.05, -0.013, -0.006, 0.11, 4.1),
    (0.04, 0.007, -0.012, 0.13, 5.2),
    (-0.06, -0.008, 0.01, 0.12, 0.9),
]
RECOVERED_DEPTH = -20.0


class Random:
    """A small linear congruential generator, so that the jitter is the same on every run."""

    def __init__(self, seed):
        self.state = seed

    def uniform(self):
        self.state = (self.state * 1103515245 + 12345) % 2147483648
        return self.state / 2147483648.0 * 2.0 - 1.0


def recovered_points(image, runs):
    """The recovered cloud of one image, as stored."""
    u = image.example
    # The drawn size of the left pane's chair (half size at about 80 cm) equals that of a cloud
    # drawn at half size 50 cm from the eye when the cloud is this much smaller than the chair.
    k = OBJECT_DISTANCE / (OBJECT_DISTANCE - image.ctr[2])
    depth_err, x_err, y_err, bend, phase = RECOVERY_ERRORS[u]
    rng = Random(7919 * (u + 1))
    camera = []
    for run in runs:
        pts = []
        for px, py in run:
            p = image.surface_point(px + image.x0, py + image.y0)
            if p is not None:
                pts.append(p)
        # Cut where the surface jumps (one part seen past another).
        piece = []
        for p in pts:
            if piece and math.sqrt(dist2(piece[-1], p)) > MAX_STEP:
                camera.append(piece)
                piece = []
            piece.append(p)
        if piece:
            camera.append(piece)
    out = []
    for piece in camera:
        if len(piece) < 2 * SMOOTHING + 1:
            continue
        smooth = []
        for i in range(len(piece)):
            lo, hi = max(0, i - SMOOTHING), min(len(piece), i + SMOOTHING + 1)
            smooth.append(centroid(piece[lo:hi]))
        for p in resample(smooth, RECOVERED_SPACING / k):
            x, y, z = p
            z = z * (1.0 + depth_err) + bend * math.sin(0.9 * x + phase) * math.cos(0.6 * y)
            x = x * (1.0 + x_err)
            y = y * (1.0 + y_err)
            jitter = 0.004
            out.append((k * x + jitter * rng.uniform(), k * y + jitter * rng.uniform(),
                        k * z + jitter * rng.uniform()))
    mean = centroid(out)
    # The drawing negates the centred depth of a set once for a reversed recovery and once more
    # for a mirrored depth axis; store the depth so that both together give it back.
    sign = (-1.0 if RECOVERED_DEPTH_FLIP[u] else 1.0) * (-1.0 if u in MIRRORED_SETS else 1.0)
    return [(rounded(p[0] - mean[0]), rounded(p[1] - mean[1]),
             rounded(RECOVERED_DEPTH + sign * (p[2] - mean[2]))) for p in out]


def resample(points, spacing):
    """Points at equal distances along a polyline, starting at its first point."""
    out = [points[0]]
    carry = 0.0
    for a, b in zip(points, points[1:]):
        length = math.sqrt(dist2(a, b))
        t = spacing - carry
        while t <= length:
            f = t / length
            out.append(tuple(a[i] + (b[i] - a[i]) * f for i in range(3)))
            t += spacing
        carry = length - (t - spacing)
    return out


# --- the whole data set --------------------------------------------------------------------------

def build():
    parts = build_chair()
    vertices, triangles, keys = [], [], []
    for n, part in enumerate(parts):
        base = len(vertices)
        vertices += part.vertices
        triangles += [(a + base, b + base, c + base) for a, b, c in part.triangles]
        keys += [6 * n + f for f in part.faces]
    images, clouds = [], []
    for u in range(EXAMPLE_COUNT):
        image = Image(u, vertices, triangles, keys)
        mask = image.contour_mask()
        runs = chains(mask, image.width, image.height)
        image.runs = runs
        images.append(image)
        clouds.append(recovered_points(image, runs))
    return parts, vertices, triangles, images, clouds


# --- writing the C++ sources ---------------------------------------------------------------------

def number(value):
    text = "%.*f" % (DECIMALS, value)
    text = text.rstrip("0")
    if text.endswith("."):
        text += "0"
    return "0.0" if text in ("-0.0", "0.0") else text


def rows(items, indent="    "):
    """Table rows, as many items to a line as fit in 100 columns."""
    lines, line = [], indent
    for item in items:
        piece = item + ","
        if len(line) + len(piece) + 1 > 100 and line.strip():
            lines.append(line.rstrip())
            line = indent
        line += piece + " "
    if line.strip():
        lines.append(line.rstrip())
    return lines


GENERATED_NOTE = ("// Generated by tools/generate_datasets.py; change the generator and run it "
                  "again rather\n// than editing this file.")


def header_text(parts, vertices, triangles, images, clouds):
    out = [
        "// The built-in data of the real-object examples: one chair of twelve closed parts, six",
        "// images of it as whole-pixel contour points, the six shapes recovered from those images",
        "// as point clouds, and the six start orientations. Lengths are centimetres in the",
        "// viewer's space (x right, y up, z towards the viewer); image points are pixels relative",
        "// to a point near the image's middle, rows growing downward.",
        GENERATED_NOTE,
        "#pragma once",
        "",
        '#include "geometry/matrix3.h"',
        "",
        "#include <cstdint>",
        "",
        "constexpr int REAL_EXAMPLE_COUNT = %d;" % EXAMPLE_COUNT,
        "constexpr int REAL_OBJECT_PART_COUNT = %d;" % len(parts),
        "constexpr int REAL_OBJECT_VERTEX_COUNT = %d;" % len(vertices),
        "constexpr int REAL_OBJECT_TRIANGLE_COUNT = %d;" % len(triangles),
        "constexpr int RECOVERED_POINT_TOTAL = %d;" % sum(len(c) for c in clouds),
        "constexpr int IMAGE_POINT_TOTAL = %d;" % sum(len(i.points) for i in images),
        "",
        "// The chair: x, y, z of each vertex; each part's vertices are one run, and so are its",
        "// triangles. Seen from outside, every triangle (P0, P1, P2) runs counter-clockwise.",
        "extern const double REAL_OBJECT_VERTICES[REAL_OBJECT_VERTEX_COUNT][3];",
        "extern const std::int32_t REAL_OBJECT_TRIANGLES[REAL_OBJECT_TRIANGLE_COUNT][3];",
        "",
        "// Recovered shape u: x, y, z of each point, around z = -20.",
    ]
    for u, c in enumerate(clouds):
        out.append("extern const double RECOVERED_POINTS_%d[%d][3];" % (u, len(c)))
    out += [
        "extern const double (*const RECOVERED_POINT_SETS[REAL_EXAMPLE_COUNT])[3];",
        "extern const std::int32_t RECOVERED_POINT_COUNTS[REAL_EXAMPLE_COUNT];",
        "// 1 where the centred depth of a recovered set is to be negated.",
        "extern const std::int32_t RECOVERED_DEPTH_FLIP[REAL_EXAMPLE_COUNT];",
        "",
        "// Image u: column and row of each contour pixel (whole numbers).",
    ]
    for u, i in enumerate(images):
        out.append("extern const double IMAGE_POINTS_%d[%d][2];" % (u, len(i.points)))
    out += [
        "extern const double (*const IMAGE_POINT_SETS[REAL_EXAMPLE_COUNT])[2];",
        "extern const std::int32_t IMAGE_POINT_COUNTS[REAL_EXAMPLE_COUNT];",
        "// Pixel (px, py) of image u lies at (IMAGE_OFFSET_X[u] + IMAGE_SCALE_X[u] * px,",
        "// IMAGE_OFFSET_Y[u] - IMAGE_SCALE_Y[u] * py) on the image plane (cm).",
        "extern const double IMAGE_SCALE_X[REAL_EXAMPLE_COUNT];",
        "extern const double IMAGE_SCALE_Y[REAL_EXAMPLE_COUNT];",
        "extern const double IMAGE_OFFSET_X[REAL_EXAMPLE_COUNT];",
        "extern const double IMAGE_OFFSET_Y[REAL_EXAMPLE_COUNT];",
        "",
        "// Start orientation of example u:",
        "// REAL_EXAMPLE_ROTATIONS[REAL_EXAMPLE_ROTATION_INDEX[u]].",
        "extern const std::int32_t REAL_EXAMPLE_ROTATION_INDEX[REAL_EXAMPLE_COUNT];",
        "extern const CMatrix3 REAL_EXAMPLE_ROTATIONS[REAL_EXAMPLE_COUNT];",
        "",
        "// The chair and a recovered set are drawn at half size about their centroids.",
        "constexpr double REAL_OBJECT_DISPLAY_SCALE = %s;" % repr(REAL_OBJECT_DISPLAY_SCALE),
        "constexpr double RECOVERED_DISPLAY_SCALE = %s;" % repr(RECOVERED_DISPLAY_SCALE),
        "constexpr float RECOVERED_POINT_SIZE = %sf;" % repr(RECOVERED_POINT_SIZE),
        "",
    ]
    return "\n".join(out)


def small_table(declaration, values):
    """One line where it fits in 100 columns, else one row of values under the declaration."""
    values = list(values)
    line = "%s = {%s};" % (declaration, ", ".join(values))
    if len(line) <= 100:
        return [line]
    return ["%s = {" % declaration, "    %s};" % ", ".join(values)]


def int_table(name, values):
    return small_table("const std::int32_t %s[REAL_EXAMPLE_COUNT]" % name, map(str, values))


def double_table(name, values):
    return small_table("const double %s[REAL_EXAMPLE_COUNT]" % name, map(repr, values))


def comment(text):
    """A comment wrapped at 100 columns."""
    lines, line = [], "//"
    for word in text.split():
        if len(line) + 1 + len(word) > 100:
            lines.append(line)
            line = "//"
        line += " " + word
    return lines + [line]


def mesh_text(parts, vertices, triangles, clouds, images):
    out = comment("The chair of the real-object examples and the small tables. The chair's parts, "
                  "in the order of the tables: %s." % ", ".join(p.name for p in parts))
    out += [
        GENERATED_NOTE,
        '#include "scenes/data/real_datasets.h"',
        "",
        "const double REAL_OBJECT_VERTICES[REAL_OBJECT_VERTEX_COUNT][3] = {",
    ]
    out += rows(("{%s, %s, %s}" % tuple(number(c) for c in v) for v in vertices))
    out += ["};", "", "const std::int32_t REAL_OBJECT_TRIANGLES[REAL_OBJECT_TRIANGLE_COUNT][3] = {"]
    out += rows(("{%d, %d, %d}" % t for t in triangles))
    out += ["};", ""]
    out += int_table("RECOVERED_POINT_COUNTS", [len(c) for c in clouds])
    out += int_table("RECOVERED_DEPTH_FLIP", RECOVERED_DEPTH_FLIP)
    out += int_table("IMAGE_POINT_COUNTS", [len(i.points) for i in images])
    out += double_table("IMAGE_SCALE_X", IMAGE_SCALE_X)
    out += double_table("IMAGE_SCALE_Y", IMAGE_SCALE_Y)
    out += double_table("IMAGE_OFFSET_X", IMAGE_OFFSET_X)
    out += double_table("IMAGE_OFFSET_Y", IMAGE_OFFSET_Y)
    out += int_table("REAL_EXAMPLE_ROTATION_INDEX", ROTATION_INDEX)
    out += ["", "const CMatrix3 REAL_EXAMPLE_ROTATIONS[REAL_EXAMPLE_COUNT] = {"]
    for m in ROTATIONS:
        out.append("    {%s}," % ", ".join(repr(v) for v in m))
    out += ["};", ""]
    return "\n".join(out)


def points_text(clouds, images):
    out = [
        "// The six images and the six recovered shapes of the real-object examples.",
        GENERATED_NOTE,
        '#include "scenes/data/real_datasets.h"',
        "",
    ]
    for u, c in enumerate(clouds):
        out.append("const double RECOVERED_POINTS_%d[][3] = {" % u)
        out += rows(("{%s, %s, %s}" % tuple(number(v) for v in p) for p in c))
        out += ["};", ""]
    out.append("const double (*const RECOVERED_POINT_SETS[REAL_EXAMPLE_COUNT])[3] = {")
    out += rows("RECOVERED_POINTS_%d" % u for u in range(EXAMPLE_COUNT))
    out.append("};")
    out.append("")
    for u, i in enumerate(images):
        out.append("const double IMAGE_POINTS_%d[][2] = {" % u)
        out += rows(("{%d.0, %d.0}" % p for p in i.points))
        out += ["};", ""]
    out.append("const double (*const IMAGE_POINT_SETS[REAL_EXAMPLE_COUNT])[2] = {")
    out += rows("IMAGE_POINTS_%d" % u for u in range(EXAMPLE_COUNT))
    out.append("};")
    out.append("")
    return "\n".join(out)


def image_points(image):
    """Whole-pixel coordinates of the chained contour pixels, in chain order."""
    return [(px + image.x0, py + image.y0) for run in image.runs for px, py in run]


def write(directory, preview=None):
    parts, vertices, triangles, images, clouds = build()
    for image in images:
        image.points = image_points(image)
    texts = {
        HEADER_NAME: header_text(parts, vertices, triangles, images, clouds),
        MESH_NAME: mesh_text(parts, vertices, triangles, clouds, images),
        POINTS_NAME: points_text(clouds, images),
    }
    paths = []
    for name in OUTPUT_NAMES:
        path = os.path.join(directory, name)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(texts[name])
        paths.append(path)
    if preview:
        os.makedirs(preview, exist_ok=True)
        for image in images:
            write_preview(os.path.join(preview, "image-%d.pgm" % image.example), image)
    return paths


def write_preview(path, image):
    """The image as a picture: the visible chair in grey by part, contour pixels white."""
    w, h = image.width, image.height
    pixels = bytearray(w * h)
    for i in range(w * h):
        if image.key[i] >= 0:
            pixels[i] = 60 + (image.key[i] // 6) * 10
    for px, py in image.points:
        pixels[(py - image.y0) * w + (px - image.x0)] = 255
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (w, h))
        f.write(bytes(pixels))


def check():
    with tempfile.TemporaryDirectory() as folder:
        write(folder)
        stale = []
        for name in OUTPUT_NAMES:
            with open(os.path.join(folder, name), encoding="utf-8", newline="") as f:
                fresh = f.read()
            committed = os.path.join(COMMITTED_DIR, name)
            try:
                with open(committed, encoding="utf-8", newline="") as f:
                    current = f.read()
            except OSError as e:
                print("%s cannot be read (%s)" % (committed, e))
                stale.append(name)
                continue
            if current == fresh:
                continue
            stale.append(name)
            print("%s differs from what tools/generate_datasets.py generates. First differences:"
                  % committed)
            diff = difflib.unified_diff(current.splitlines(), fresh.splitlines(), "committed",
                                        "generated", lineterm="", n=1)
            for i, line in enumerate(diff):
                if i == 20:
                    print("...")
                    break
                print(line[:200])
    if stale:
        print("run python3 tools/generate_datasets.py to regenerate %s" % ", ".join(stale))
        return 1
    print("scenes/data/%s are up to date" % ", ".join(OUTPUT_NAMES))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="fail if the committed files are not what this script generates")
    parser.add_argument("--output", metavar="DIR", default=COMMITTED_DIR,
                        help="folder to write the files into (default: scenes/data)")
    parser.add_argument("--preview", metavar="DIR",
                        help="also write each image as a PGM picture into DIR")
    args = parser.parse_args()
    if args.check:
        return check()
    for path in write(args.output, args.preview):
        print("wrote %s" % path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
