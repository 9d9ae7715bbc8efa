#!/usr/bin/env python3
"""Writes the UI art (assets/ui/*.svg): python3 assets/ui/source/make_art.py [OUTDIR].

Letters on the art are DejaVu outlines kept in bold.json/regular.json, so the files need no font at run
time. To add letters: g++ glyphpaths.cpp -o glyphpaths $(pkg-config --cflags --libs freetype2), then
./glyphpaths /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "CHARS" > bold.json (same for regular)."""
import json, math, os, sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(HERE)
os.makedirs(OUT, exist_ok=True)
FONTS = {"bold": json.load(open(os.path.join(HERE, "bold.json"))), "regular": json.load(open(os.path.join(HERE, "regular.json")))}


def text(s, x, y, size, fill="#fff", anchor="middle", font="bold", extra=""):
    """Text as paths, baseline at y; anchor start|middle|end."""
    f = FONTS[font]
    k = size / f["upem"]
    width = sum(f["glyphs"][c]["adv"] for c in s) * k
    x0 = x - (width / 2 if anchor == "middle" else width if anchor == "end" else 0)
    parts, pen = [], 0
    for c in s:
        g = f["glyphs"][c]
        if g["d"]:
            parts.append(f'<path transform="translate({pen:.0f},0)" d="{g["d"]}"/>')
        pen += g["adv"]
    return f'<g fill="{fill}" {extra} transform="translate({x0:.2f},{y:.2f}) scale({k:.5f},{-k:.5f})">{"".join(parts)}</g>'


# Rasterised size of each sprite (pixels at the 1920x1080 reference), when smaller than its drawing
# coordinates: close to the size the HUD shows it at, so the atlas holds everything with room for text.
PIXELS = {
    "steering_wheel": 384, "gauge_rev": 384, "gauge_speed": 384, "needle_rev": 384, "needle_speed": 384,
    "joystick_base": 320, "joystick_knob": 160, "pedal_gas": (160, 240), "pedal_brake": (160, 240),
    "handbrake": 192, "boost": 192, "arrow_left": 192, "arrow_right": 192, "button_round": 192,
    "gauge_small": 192, "needle_small": 192, "ring": 192,
    "flag_0": (144, 96), "flag_1": (144, 96), "flag_2": (144, 96), "flag_3": (144, 96), "flag_4": (144, 96),
}
for _i in range(9):
    PIXELS[f"avatar_{_i}"] = 192


def svg(name, w, h, body, border=None, defs=""):
    b = f' data-border="{border}"' if border is not None else ""
    px = PIXELS.get(name, (w, h))
    pw, ph = px if isinstance(px, tuple) else (px, px)
    doc = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{pw}" height="{ph}" viewBox="0 0 {w} {h}"{b}>\n'
           + (f"<defs>{defs}</defs>\n" if defs else "") + body + "\n</svg>\n")
    open(os.path.join(OUT, name + ".svg"), "w").write(doc)


def lin(id, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a}"' if a != 1 else "") + "/>" for o, c, a in stops)
    return f'<linearGradient id="{id}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{s}</linearGradient>'


def rad(id, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a}"' if a != 1 else "") + "/>" for o, c, a in stops)
    fxy = f' fx="{fx}" fy="{fy}"' if fx is not None else ""
    return f'<radialGradient id="{id}" cx="{cx}" cy="{cy}" r="{r}"{fxy}>{s}</radialGradient>'


def polar(cx, cy, r, deg):
    """Point at `deg` clockwise from up."""
    a = math.radians(deg)
    return cx + r * math.sin(a), cy - r * math.cos(a)


def arc(cx, cy, r, d0, d1):
    x0, y0 = polar(cx, cy, r, d0)
    x1, y1 = polar(cx, cy, r, d1)
    large = 1 if abs(d1 - d0) > 180 else 0
    return f"M{x0:.2f} {y0:.2f}A{r} {r} 0 {large} 1 {x1:.2f} {y1:.2f}"


DARK_TOP, DARK_BOTTOM = "#2b3646", "#141a23"
SHADOW = 'fill="#000" fill-opacity="0.35"'

# ---------------------------------------------------------------- panels and buttons (9-sliced)
svg("panel", 128, 128, '<rect x="0" y="0" width="128" height="128" rx="28" fill="#fff"/>', border=32)
svg("panel_dark", 128, 128,
    '<rect x="1" y="1" width="126" height="126" rx="27" fill="url(#g)" fill-opacity="0.88" stroke="#fff" stroke-opacity="0.16" stroke-width="2"/>',
    border=32, defs=lin("g", [(0, DARK_TOP, 1), (1, DARK_BOTTOM, 1)]))
svg("button", 128, 128,
    '<rect x="0" y="4" width="128" height="124" rx="28" fill="#000" fill-opacity="0.25"/>'
    '<rect x="0" y="0" width="128" height="122" rx="28" fill="url(#g)"/>'
    '<rect x="2" y="2" width="124" height="118" rx="26" fill="none" stroke="#fff" stroke-opacity="0.7" stroke-width="2"/>',
    border=32, defs=lin("g", [(0, "#ffffff", 1), (1, "#d9dee6", 1)]))
svg("button_round", 256, 256,
    '<circle cx="128" cy="132" r="124" fill="#000" fill-opacity="0.25"/>'
    '<circle cx="128" cy="126" r="122" fill="url(#g)"/>'
    '<circle cx="128" cy="126" r="119" fill="none" stroke="#fff" stroke-opacity="0.7" stroke-width="3"/>',
    defs=lin("g", [(0, "#ffffff", 1), (1, "#d9dee6", 1)]))


# ---------------------------------------------------------------- pedals
def pedal(name, accent, accent_dark, chevron_up):
    w, h = 192, 288
    ribs = "".join(f'<rect x="44" y="{96 + i * 30}" width="104" height="14" rx="7" fill="url(#rib)"/>' for i in range(5))
    ch = ('<path d="M66 72L96 44L126 72" fill="none" stroke="#fff" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>'
          if chevron_up else
          '<rect x="62" y="50" width="68" height="16" rx="8" fill="#fff"/>')
    body = (f'<rect x="10" y="14" width="172" height="270" rx="34" {SHADOW}/>'
            '<rect x="8" y="6" width="176" height="270" rx="34" fill="url(#body)"/>'
            '<rect x="10" y="8" width="172" height="266" rx="32" fill="none" stroke="#fff" stroke-opacity="0.22" stroke-width="3"/>'
            f'<path d="M8 40A34 34 0 0 1 42 6H150A34 34 0 0 1 184 40V96H8Z" fill="url(#cap)"/>'
            + ch + ribs +
            f'<rect x="24" y="252" width="144" height="8" rx="4" fill="{accent}" fill-opacity="0.9"/>')
    defs = (lin("body", [(0, "#46525f", 1), (1, "#1a2029", 1)]) + lin("cap", [(0, accent, 1), (1, accent_dark, 1)])
            + lin("rib", [(0, "#5d6a79", 1), (1, "#343d49", 1)]))
    svg(name, w, h, body, defs=defs)


pedal("pedal_gas", "#4be08c", "#1f9d57", True)
pedal("pedal_brake", "#ff5d5d", "#c2262b", False)


# ---------------------------------------------------------------- round control buttons
def round_button(name, ring_a, ring_b, icon):
    body = (f'<circle cx="128" cy="134" r="118" {SHADOW}/>'
            '<circle cx="128" cy="128" r="118" fill="url(#ring)"/>'
            '<circle cx="128" cy="128" r="102" fill="url(#face)"/>'
            '<circle cx="128" cy="128" r="101" fill="none" stroke="#fff" stroke-opacity="0.15" stroke-width="2"/>' + icon)
    defs = lin("ring", [(0, ring_a, 1), (1, ring_b, 1)]) + lin("face", [(0, "#3a4554", 1), (1, "#161c25", 1)])
    svg(name, 256, 256, body, defs=defs)


park_icon = (text("P", 128, 160, 92, "#fff")
             + '<path d="M70 84A64 64 0 0 0 70 172M186 84A64 64 0 0 1 186 172" fill="none" stroke="#fff" stroke-width="12" stroke-linecap="round"/>')
round_button("handbrake", "#ff7a59", "#b8321c", park_icon)
bolt = '<path d="M140 52L82 138H122L108 204L174 110H134L150 52Z" fill="#fff" stroke="#fff" stroke-width="6" stroke-linejoin="round"/>'
round_button("boost", "#4fd2ff", "#1565c0", bolt)


def arrow_button(name, flip):
    chev = '<path d="M150 72L94 128L150 184" fill="none" stroke="#fff" stroke-width="26" stroke-linecap="round" stroke-linejoin="round"/>'
    if flip:
        chev = f'<g transform="translate(256,0) scale(-1,1)">{chev}</g>'
    body = (f'<rect x="14" y="20" width="228" height="228" rx="52" {SHADOW}/>'
            '<rect x="14" y="12" width="228" height="228" rx="52" fill="url(#face)" fill-opacity="0.92"/>'
            '<rect x="16" y="14" width="224" height="224" rx="50" fill="none" stroke="#fff" stroke-opacity="0.25" stroke-width="3"/>' + chev)
    svg(name, 256, 256, body, defs=lin("face", [(0, "#3a4554", 1), (1, "#161c25", 1)]))


arrow_button("arrow_left", False)
arrow_button("arrow_right", True)

# ---------------------------------------------------------------- steering wheel
grips = "".join(
    f'<path d="{arc(256, 256, 214, a - 4, a + 4)}" fill="none" stroke="#0c0f14" stroke-opacity="0.55" stroke-width="34" stroke-linecap="round"/>'
    for a in list(range(-150, -30, 12)) + list(range(42, 160, 12)))
wheel = (
    '<circle cx="256" cy="263" r="216" fill="none" stroke="#000" stroke-opacity="0.3" stroke-width="54"/>'
    '<circle cx="256" cy="256" r="214" fill="none" stroke="url(#rim)" stroke-width="52"/>'
    + grips +
    '<circle cx="256" cy="256" r="240" fill="none" stroke="#fff" stroke-opacity="0.18" stroke-width="3"/>'
    '<circle cx="256" cy="256" r="188" fill="none" stroke="#000" stroke-opacity="0.35" stroke-width="3"/>'
    # spokes: left, right and bottom
    '<path d="M60 236L196 222L196 290L62 290Z" fill="url(#spoke)"/>'
    '<path d="M452 236L316 222L316 290L450 290Z" fill="url(#spoke)"/>'
    '<path d="M222 300H290L300 446H212Z" fill="url(#spoke)"/>'
    '<circle cx="256" cy="256" r="84" fill="url(#hub)" stroke="#fff" stroke-opacity="0.2" stroke-width="3"/>'
    '<circle cx="256" cy="256" r="46" fill="none" stroke="#ffb020" stroke-width="8"/>'
    '<circle cx="256" cy="256" r="16" fill="#ffb020"/>'
    # top-centre marker so the turn reads at a glance
    f'<path d="{arc(256, 256, 214, -7, 7)}" fill="none" stroke="#ffb020" stroke-width="52"/>'
)
svg("steering_wheel", 512, 512, wheel,
    defs=lin("rim", [(0, "#4a5564", 1), (0.5, "#252d38", 1), (1, "#11151b", 1)])
    + lin("spoke", [(0, "#5b6777", 1), (1, "#2a323d", 1)])
    + rad("hub", [(0, "#46515f", 1), (1, "#1a2029", 1)], fx=0.4, fy=0.35))

# ---------------------------------------------------------------- joystick
tri = lambda deg: '<path transform="rotate({} 192 192)" d="M192 34L214 62H170Z" fill="#fff" fill-opacity="0.75"/>'.format(deg)
svg("joystick_base", 384, 384,
    '<circle cx="192" cy="192" r="186" fill="url(#base)" fill-opacity="0.8"/>'
    '<circle cx="192" cy="192" r="184" fill="none" stroke="#fff" stroke-opacity="0.35" stroke-width="4"/>'
    '<circle cx="192" cy="192" r="118" fill="none" stroke="#fff" stroke-opacity="0.12" stroke-width="3"/>'
    + "".join(tri(d) for d in (0, 90, 180, 270)),
    defs=rad("base", [(0, "#10151c", 1), (0.8, "#1e2631", 1), (1, "#2e3a4a", 1)]))
svg("joystick_knob", 192, 192,
    f'<circle cx="96" cy="102" r="88" {SHADOW}/>'
    '<circle cx="96" cy="96" r="88" fill="url(#k)"/>'
    '<circle cx="96" cy="96" r="60" fill="none" stroke="#000" stroke-opacity="0.18" stroke-width="6"/>'
    '<circle cx="96" cy="96" r="86" fill="none" stroke="#fff" stroke-opacity="0.5" stroke-width="3"/>',
    defs=rad("k", [(0, "#ffffff", 1), (0.7, "#c9d1dc", 1), (1, "#8c97a6", 1)], fx=0.38, fy=0.3))


# ---------------------------------------------------------------- gauges
def gauge_face(name, size, ticks, numbers, red_from=None, red_to=None, units=None, arc_r=None, num_size=44, num_in=66):
    c = size / 2
    R = size / 2
    s = size / 512
    ar = arc_r if arc_r else 212 * s
    body = [f'<circle cx="{c}" cy="{c + 6 * s}" r="{R - 2 * s}" {SHADOW}/>',
            f'<circle cx="{c}" cy="{c}" r="{R - 4 * s}" fill="url(#bezel)"/>',
            f'<circle cx="{c}" cy="{c}" r="{R - 16 * s}" fill="url(#face)" fill-opacity="0.94"/>']
    first, last = ticks[0][0], ticks[-1][0]
    body.append(f'<path d="{arc(c, c, ar + 8 * s, first, last)}" fill="none" stroke="#4fd2ff" stroke-opacity="0.55" stroke-width="{5 * s}" stroke-linecap="round"/>')
    if red_from is not None:
        body.append(f'<path d="{arc(c, c, ar - 10 * s, red_from, red_to)}" fill="none" stroke="#ff3b30" stroke-width="{22 * s}"/>')
    for deg, major in ticks:
        r0 = ar - (34 if major else 18) * s
        x0, y0 = polar(c, c, r0, deg)
        x1, y1 = polar(c, c, ar, deg)
        red = red_from is not None and red_from <= deg <= red_to
        col = "#ff6b5e" if red else "#ffffff"
        body.append(f'<line x1="{x0:.2f}" y1="{y0:.2f}" x2="{x1:.2f}" y2="{y1:.2f}" stroke="{col}" '
                    f'stroke-width="{(7 if major else 3.5) * s}" stroke-linecap="round"' + ("" if major else ' stroke-opacity="0.75"') + "/>")
    for deg, label in numbers:
        x, y = polar(c, c, ar - num_in * s, deg)
        red = red_from is not None and red_from <= deg <= red_to
        body.append(text(label, x, y + num_size * 0.36 * s, num_size * s, "#ff6b5e" if red else "#ffffff"))
    if units:
        body.append(text(units, c, c - 92 * s, 24 * s, "#9fb0c4", font="regular"))
    body.append(f'<circle cx="{c}" cy="{c}" r="{R - 16 * s}" fill="url(#gloss)"/>')
    defs = (lin("bezel", [(0, "#8a97a8", 1), (0.5, "#3b4654", 1), (1, "#1b222c", 1)])
            + rad("face", [(0, "#1f2733", 1), (0.85, "#121820", 1), (1, "#0b0f14", 1)])
            + lin("gloss", [(0, "#ffffff", 0.10), (0.45, "#ffffff", 0.0), (1, "#ffffff", 0.0)]))
    svg(name, size, size, "".join(body), defs=defs)


# Rev counter: 0..9 x1000 rpm over the top half, 0 at the left (the needle turns 1 degree per 50 rpm).
rev_ticks = [(-90 + i * 10, i % 2 == 0) for i in range(19)]
rev_nums = [(-90 + i * 20, str(i)) for i in range(10)]
gauge_face("gauge_rev", 512, rev_ticks, rev_nums, red_from=-90 + 140, red_to=90, units="x1000 rpm")

# Speedometer: 1 degree per km/h (or mph), 0..90 centred on the top (0 at 45 degrees left of up).
spd_ticks = [(-45 + i * 5, i % 2 == 0) for i in range(19)]
spd_nums = [(-45 + i * 20, str(i * 20)) for i in range(5)]
gauge_face("gauge_speed", 512, spd_ticks, spd_nums, arc_r=222, num_size=34, num_in=62)

# Small gauge for boost, heat, fuel and turbo: 270 degrees from the lower left (needle = value/max * 270).
small_ticks = [(-135 + i * 27, i % 2 == 0) for i in range(11)]
gauge_face("gauge_small", 256, small_ticks, [], arc_r=104)


def needle(name, size, length, rest_deg, hub):
    c = size / 2
    s = size / 512
    w = 9 * s
    tail = 36 * s
    shape = (f'<path d="M{c - w:.2f} {c + tail:.2f}L{c - 3 * s:.2f} {c - length:.2f}L{c + 3 * s:.2f} {c - length:.2f}L{c + w:.2f} {c + tail:.2f}Z" '
             'fill="url(#n)"/>')
    shadow = (f'<path transform="translate({4 * s},{6 * s})" d="M{c - w:.2f} {c + tail:.2f}L{c - 3 * s:.2f} {c - length:.2f}L{c + 3 * s:.2f} {c - length:.2f}L{c + w:.2f} {c + tail:.2f}Z" '
              'fill="#000" fill-opacity="0.35"/>')
    hubs = (f'<circle cx="{c}" cy="{c}" r="{hub}" fill="url(#hub)" stroke="#fff" stroke-opacity="0.3" stroke-width="{2 * s}"/>'
            f'<circle cx="{c}" cy="{c}" r="{hub * 0.35:.2f}" fill="#ff5a36"/>')
    body = f'<g transform="rotate({rest_deg} {c} {c})">{shadow}{shape}</g>{hubs}'
    svg(name, size, size, body,
        defs=lin("n", [(0, "#ff4a2a", 1), (0.5, "#ff8a3d", 1), (1, "#ff4a2a", 1)], 0, 0, 1, 0)
        + rad("hub", [(0, "#4b5665", 1), (1, "#151a22", 1)], fx=0.4, fy=0.35))


needle("needle_rev", 512, 196, -90, 30)     # rests on 0 rpm (pointing left)
needle("needle_speed", 512, 206, -45, 30)   # rests on 0 km/h
needle("needle_small", 256, 90, -135, 15)


# ---------------------------------------------------------------- telltales (white, tinted by code)
OUTLINE = 'stroke="#000" stroke-opacity="0.45" stroke-linejoin="round" stroke-linecap="round"'


def lamp(name, shapes, w=128, h=128):
    PIXELS.setdefault(name, 96)
    """`shapes` is drawn twice: a dark halo for contrast over bright scenery, then white."""
    body = (f'<g opacity="0.45">{shapes("#000", True)}</g>'
            f'<g>{shapes("#fff", False)}</g>')
    svg(name, w, h, body)


def abs_shape(col, halo):
    sw = 10
    arcs = (f'<path d="M24 30A48 48 0 0 0 24 98M104 30A48 48 0 0 1 104 98" fill="none" stroke="{col}" '
            f'stroke-width="{sw + (8 if halo else 0)}" stroke-linecap="round"/>')
    ring = f'<circle cx="64" cy="64" r="34" fill="none" stroke="{col}" stroke-width="{8 + (8 if halo else 0)}"/>'
    t = "" if halo else text("ABS", 64, 74, 26, col)
    return arcs + ring + t


def park_shape(col, halo):
    arcs = (f'<path d="M24 30A48 48 0 0 0 24 98M104 30A48 48 0 0 1 104 98" fill="none" stroke="{col}" '
            f'stroke-width="{10 + (8 if halo else 0)}" stroke-linecap="round"/>')
    ring = f'<circle cx="64" cy="64" r="34" fill="none" stroke="{col}" stroke-width="{8 + (8 if halo else 0)}"/>'
    t = (f'<circle cx="64" cy="64" r="22" fill="{col}"/>' if halo else text("P", 64, 80, 46, col))
    return arcs + ring + t


def esp_shape(col, halo):
    e = 8 if halo else 0
    car = (f'<path d="M36 62L44 38Q46 32 54 32H74Q82 32 84 38L92 62Q100 64 100 72V86H28V72Q28 64 36 62Z" '
           f'fill="{col}" stroke="{col}" stroke-width="{2 + e}" stroke-linejoin="round"/>')
    skid = (f'<path d="M36 100Q44 92 40 104T44 118M88 100Q96 92 92 104T96 118" fill="none" stroke="{col}" '
            f'stroke-width="{6 + e}" stroke-linecap="round"/>')
    win = "" if halo else '<path d="M46 58L51 41H77L82 58Z" fill="#000" fill-opacity="0.55"/>'
    return car + skid + win


def headlight_shape(col, halo):
    e = 8 if halo else 0
    lamp_d = f'<path d="M70 34Q104 34 104 64Q104 94 70 94Q60 94 60 64Q60 34 70 34Z" fill="{col}" stroke="{col}" stroke-width="{4 + e}" stroke-linejoin="round"/>'
    beams = "".join(f'<line x1="18" y1="{y}" x2="48" y2="{y}" stroke="{col}" stroke-width="{8 + e}" stroke-linecap="round"/>' for y in (42, 57, 72, 87))
    return lamp_d + beams


def heat_shape(col, halo):
    e = 8 if halo else 0
    therm = (f'<path d="M64 22V76" stroke="{col}" stroke-width="{14 + e}" stroke-linecap="round"/>'
             f'<circle cx="64" cy="84" r="{14 + e / 2}" fill="{col}"/>')
    marks = "".join(f'<line x1="74" y1="{y}" x2="86" y2="{y}" stroke="{col}" stroke-width="{5 + e}" stroke-linecap="round"/>' for y in (30, 44, 58))
    waves = (f'<path d="M22 110Q32 102 42 110T62 110T82 110T102 110" fill="none" stroke="{col}" stroke-width="{6 + e}" stroke-linecap="round"/>')
    return therm + marks + waves


def fuel_shape(col, halo):
    e = 8 if halo else 0
    pump = f'<rect x="28" y="24" width="46" height="84" rx="6" fill="{col}" stroke="{col}" stroke-width="{e}"/>'
    base = f'<rect x="22" y="104" width="58" height="10" rx="3" fill="{col}" stroke="{col}" stroke-width="{e}"/>'
    hose = (f'<path d="M74 44H84Q94 44 94 54V88Q94 96 100 96Q106 96 106 88V46L94 32" fill="none" stroke="{col}" '
            f'stroke-width="{7 + e}" stroke-linecap="round" stroke-linejoin="round"/>')
    win = "" if halo else '<rect x="36" y="34" width="30" height="22" rx="3" fill="#000" fill-opacity="0.55"/>'
    return pump + base + hose + win


def rpm_shape(col, halo):
    e = 8 if halo else 0
    dial = f'<path d="{arc(64, 76, 46, -110, 110)}" fill="none" stroke="{col}" stroke-width="{10 + e}" stroke-linecap="round"/>'
    x, y = polar(64, 76, 36, 60)
    ndl = f'<line x1="64" y1="76" x2="{x:.1f}" y2="{y:.1f}" stroke="{col}" stroke-width="{8 + e}" stroke-linecap="round"/>'
    hub = f'<circle cx="64" cy="76" r="{9 + e / 2}" fill="{col}"/>'
    excl = (f'<line x1="64" y1="96" x2="64" y2="96" stroke="{col}" stroke-width="{10 + e}" stroke-linecap="round"/>')
    return dial + ndl + hub + excl


def indicator_shape(flip):
    def f(col, halo):
        e = 8 if halo else 0
        d = "M14 64L60 22V46H112V82H60V106Z"
        g = f'<path d="{d}" fill="{col}" stroke="{col}" stroke-width="{4 + e}" stroke-linejoin="round"/>'
        return f'<g transform="translate(128,0) scale(-1,1)">{g}</g>' if flip else g
    return f


lamp("lamp_abs", abs_shape)
lamp("lamp_park", park_shape)
lamp("lamp_esp", esp_shape)
lamp("lamp_headlights", headlight_shape)
lamp("lamp_heat", heat_shape)
lamp("lamp_fuel", fuel_shape)
lamp("lamp_rpm", rpm_shape)
lamp("indicator_left", indicator_shape(False))
lamp("indicator_right", indicator_shape(True))


# ---------------------------------------------------------------- small white icons
def icon(name, shapes):
    lamp(name, shapes)


def camera_shape(col, halo):
    e = 8 if halo else 0
    body = f'<path d="M18 44Q18 36 26 36H44L52 24H76L84 36H102Q110 36 110 44V96Q110 104 102 104H26Q18 104 18 96Z" fill="{col}" stroke="{col}" stroke-width="{e}" stroke-linejoin="round"/>'
    lens = "" if halo else '<circle cx="64" cy="70" r="24" fill="#000" fill-opacity="0.6"/><circle cx="64" cy="70" r="14" fill="#fff"/>'
    return body + lens


def pause_shape(col, halo):
    e = 8 if halo else 0
    return "".join(f'<rect x="{x}" y="26" width="26" height="76" rx="7" fill="{col}" stroke="{col}" stroke-width="{e}"/>' for x in (34, 68))


def close_shape(col, halo):
    e = 8 if halo else 0
    return f'<path d="M32 32L96 96M96 32L32 96" stroke="{col}" stroke-width="{18 + e}" stroke-linecap="round"/>'


def home_shape(col, halo):
    e = 8 if halo else 0
    return (f'<path d="M64 20L112 62H98V106H74V80H54V106H30V62H16Z" fill="{col}" stroke="{col}" stroke-width="{4 + e}" stroke-linejoin="round"/>')


def restart_shape(col, halo):
    e = 8 if halo else 0
    a = f'<path d="{arc(64, 66, 38, 40, 330)}" fill="none" stroke="{col}" stroke-width="{14 + e}" stroke-linecap="round"/>'
    x, y = polar(64, 66, 38, 330)
    head = f'<path d="M{x - 20:.1f} {y - 14:.1f}L{x + 14:.1f} {y - 18:.1f}L{x + 6:.1f} {y + 16:.1f}Z" fill="{col}" stroke="{col}" stroke-width="{4 + e}" stroke-linejoin="round"/>'
    return a + head


def play_shape(col, halo):
    e = 8 if halo else 0
    return f'<path d="M40 24L104 64L40 104Z" fill="{col}" stroke="{col}" stroke-width="{8 + e}" stroke-linejoin="round"/>'


def sound_shape(col, halo):
    e = 8 if halo else 0
    spk = f'<path d="M18 50H40L66 26V102L40 78H18Z" fill="{col}" stroke="{col}" stroke-width="{4 + e}" stroke-linejoin="round"/>'
    waves = (f'<path d="M80 46Q92 64 80 82M92 32Q114 64 92 96" fill="none" stroke="{col}" stroke-width="{8 + e}" stroke-linecap="round"/>')
    return spk + waves


def back_shape(col, halo):
    e = 8 if halo else 0
    return f'<path d="M80 24L40 64L80 104" fill="none" stroke="{col}" stroke-width="{20 + e}" stroke-linecap="round" stroke-linejoin="round"/>'


def dropdown_shape(col, halo):
    e = 8 if halo else 0
    return f'<path d="M28 48L64 84L100 48" fill="none" stroke="{col}" stroke-width="{18 + e}" stroke-linecap="round" stroke-linejoin="round"/>'


def check_shape(col, halo):
    e = 8 if halo else 0
    return f'<path d="M24 66L52 94L106 36" fill="none" stroke="{col}" stroke-width="{18 + e}" stroke-linecap="round" stroke-linejoin="round"/>'


icon("icon_camera", camera_shape)
icon("icon_pause", pause_shape)
icon("icon_close", close_shape)
icon("icon_home", home_shape)
icon("icon_restart", restart_shape)
icon("icon_play", play_shape)
icon("icon_sound", sound_shape)
icon("icon_back", back_shape)
icon("dropdown_arrow", dropdown_shape)
icon("checkmark", check_shape)

# coin: coloured
PIXELS["icon_coin"] = 96
svg("icon_coin", 128, 128,
    '<circle cx="64" cy="68" r="56" fill="#000" fill-opacity="0.3"/>'
    '<circle cx="64" cy="64" r="56" fill="url(#rim)"/>'
    '<circle cx="64" cy="64" r="44" fill="url(#face)" stroke="#a86a00" stroke-width="3"/>'
    '<path d="M64 34L72.8 52.6L93 55.3L78.3 69.4L81.9 89.5L64 79.8L46.1 89.5L49.7 69.4L35 55.3L55.2 52.6Z" fill="#fff3c4" stroke="#b97800" stroke-width="3" stroke-linejoin="round"/>',
    defs=lin("rim", [(0, "#ffe27a", 1), (1, "#d48a00", 1)]) + lin("face", [(0, "#ffc933", 1), (1, "#f0a000", 1)]))

# ---------------------------------------------------------------- form parts
svg("checkbox", 64, 64,
    '<rect x="3" y="3" width="58" height="58" rx="14" fill="#fff" fill-opacity="0.12" stroke="#fff" stroke-width="5"/>')
svg("slider_track", 64, 32, '<rect x="0" y="0" width="64" height="32" rx="16" fill="#fff"/>', border="16")
svg("slider_fill", 64, 32, '<rect x="0" y="0" width="64" height="32" rx="16" fill="url(#g)"/>', border="16",
    defs=lin("g", [(0, "#ffffff", 1), (1, "#dfe4ea", 1)]))
svg("slider_handle", 64, 64,
    '<circle cx="32" cy="34" r="28" fill="#000" fill-opacity="0.3"/>'
    '<circle cx="32" cy="32" r="28" fill="url(#g)"/>'
    '<circle cx="32" cy="32" r="26.5" fill="none" stroke="#fff" stroke-width="3"/>',
    defs=lin("g", [(0, "#ffffff", 1), (1, "#cdd4dd", 1)]))
svg("ring", 256, 256, '<circle cx="128" cy="128" r="112" fill="none" stroke="#fff" stroke-width="28"/>')
svg("circle", 128, 128, '<circle cx="64" cy="64" r="64" fill="#fff"/>')

# ---------------------------------------------------------------- weather
PIXELS["weather_sunny"] = PIXELS["weather_rain"] = 96
svg("weather_sunny", 128, 128,
    '<circle cx="64" cy="64" r="26" fill="url(#sun)"/>'
    + "".join('<rect x="60" y="10" width="8" height="20" rx="4" fill="#ffc21a" transform="rotate({} 64 64)"/>'.format(a) for a in range(0, 360, 45)),
    defs=rad("sun", [(0, "#fff3a0", 1), (1, "#ffb300", 1)]))
svg("weather_rain", 128, 128,
    '<path d="M34 78Q16 78 16 62Q16 46 34 46Q38 26 60 26Q80 26 86 42Q110 40 112 60Q112 78 94 78Z" fill="url(#cloud)"/>'
    + "".join(f'<path d="M{x} {y}l-6 14" stroke="#4fb3ff" stroke-width="7" stroke-linecap="round"/>' for x, y in ((44, 90), (64, 94), (84, 90), (54, 108), (74, 108))),
    defs=lin("cloud", [(0, "#ffffff", 1), (1, "#b8c4d2", 1)]))


# ---------------------------------------------------------------- flags (the practice start panel)
def flag(name, body):
    svg(name, 192, 128, f'<clipPath id="c"><rect width="192" height="128" rx="14"/></clipPath><g clip-path="url(#c)">{body}</g>'
        '<rect x="1.5" y="1.5" width="189" height="125" rx="13" fill="none" stroke="#000" stroke-opacity="0.25" stroke-width="3"/>')


spokes = "".join(f'<line x1="96" y1="64" x2="{96 + 17 * math.sin(math.radians(a)):.1f}" y2="{64 - 17 * math.cos(math.radians(a)):.1f}" stroke="#06038d" stroke-width="1.6"/>' for a in range(0, 360, 15))
flag("flag_0", '<rect width="192" height="43" fill="#ff9933"/><rect y="43" width="192" height="42" fill="#fff"/><rect y="85" width="192" height="43" fill="#138808"/>'
     f'<circle cx="96" cy="64" r="18" fill="none" stroke="#06038d" stroke-width="3"/>{spokes}')
flag("flag_1", '<rect width="192" height="43" fill="#000"/><rect y="43" width="192" height="42" fill="#dd0000"/><rect y="85" width="192" height="43" fill="#ffce00"/>')
flag("flag_2", '<rect width="64" height="128" fill="#002395"/><rect x="64" width="64" height="128" fill="#fff"/><rect x="128" width="64" height="128" fill="#ed2939"/>')
flag("flag_3", '<rect width="192" height="128" fill="#fff"/><circle cx="96" cy="64" r="38" fill="#bc002d"/>')
flag("flag_4", '<rect width="192" height="128" fill="#01411c"/><rect width="48" height="128" fill="#fff"/>'
     '<circle cx="124" cy="60" r="34" fill="#fff"/><circle cx="136" cy="52" r="30" fill="#01411c"/>'
     '<path d="M150 34l4.7 10.5 11.4 1.2-8.5 7.7 2.4 11.2-10-5.8-10 5.8 2.4-11.2-8.5-7.7 11.4-1.2Z" fill="#fff"/>')


# ---------------------------------------------------------------- avatars (profile pictures, 0..8)
AV = [
    # background, skin, hair, shirt, hat ("straw", "cap", "none", "bandana"), cap colour, beard
    ("#4fc3f7", "#f2c9a0", "#5a3825", "#2e7d32", "straw", None, False),
    ("#ffb74d", "#c68642", "#1b1b1b", "#1565c0", "cap", "#d32f2f", False),
    ("#aed581", "#8d5524", "#1b1b1b", "#6a1b9a", "none", None, True),
    ("#f48fb1", "#f5d0b0", "#e0a040", "#00838f", "bandana", "#e53935", False),
    ("#90caf9", "#e0ac69", "#3e2723", "#ef6c00", "cap", "#2e7d32", True),
    ("#ce93d8", "#ffdbac", "#b0b0b0", "#455a64", "straw", None, True),
    ("#80cbc4", "#a86b3c", "#2b1a10", "#c62828", "none", None, False),
    ("#fff176", "#f1c27d", "#8d3b14", "#283593", "bandana", "#1e88e5", False),
    ("#ef9a9a", "#6b3e26", "#0f0f0f", "#558b2f", "cap", "#ffb300", False),
]


def avatar(i, bg, skin, hair, shirt, hat, hatc, beard):
    p = [f'<clipPath id="c"><circle cx="128" cy="128" r="124"/></clipPath>',
         f'<circle cx="128" cy="128" r="124" fill="url(#bg)"/>',
         '<g clip-path="url(#c)">',
         f'<path d="M40 256Q40 176 128 176Q216 176 216 256Z" fill="{shirt}"/>',  # shoulders
         f'<path d="M108 170H148V196Q128 210 108 196Z" fill="{skin}"/>',            # neck
         f'<path d="M112 190L128 210L144 190" fill="none" stroke="#fff" stroke-opacity="0.6" stroke-width="5"/>']
    if hat == "none":
        p.append(f'<ellipse cx="128" cy="104" rx="62" ry="64" fill="{hair}"/>')
    p += [f'<ellipse cx="128" cy="118" rx="52" ry="60" fill="{skin}"/>',              # face
          f'<ellipse cx="74" cy="122" rx="10" ry="14" fill="{skin}"/><ellipse cx="182" cy="122" rx="10" ry="14" fill="{skin}"/>',
          '<ellipse cx="108" cy="118" rx="6" ry="7" fill="#222"/><ellipse cx="148" cy="118" rx="6" ry="7" fill="#222"/>',
          '<circle cx="110" cy="116" r="2" fill="#fff"/><circle cx="150" cy="116" r="2" fill="#fff"/>',
          f'<path d="M96 102Q108 96 118 102M138 102Q148 96 160 102" fill="none" stroke="{hair}" stroke-width="5" stroke-linecap="round"/>',
          '<path d="M112 148Q128 160 144 148" fill="none" stroke="#7a2e1c" stroke-width="5" stroke-linecap="round"/>',
          '<ellipse cx="98" cy="140" rx="9" ry="5" fill="#ff7f7f" fill-opacity="0.35"/><ellipse cx="158" cy="140" rx="9" ry="5" fill="#ff7f7f" fill-opacity="0.35"/>']
    if beard:
        p.append(f'<path d="M78 128Q80 186 128 184Q176 186 178 128Q170 160 150 160Q140 152 128 154Q116 152 106 160Q86 160 78 128Z" fill="{hair}"/>'
                 '<path d="M114 150Q128 158 142 150" fill="none" stroke="#7a2e1c" stroke-width="4" stroke-linecap="round"/>')
    if hat == "straw":
        p.append('<ellipse cx="128" cy="80" rx="98" ry="22" fill="#e8c766" stroke="#b8953a" stroke-width="3"/>'
                 '<path d="M82 80Q84 34 128 34Q172 34 174 80Z" fill="#f0d27a" stroke="#b8953a" stroke-width="3"/>'
                 '<path d="M84 70Q128 80 172 70L173 80Q128 90 83 80Z" fill="#c0392b"/>')
    elif hat == "cap":
        p.append(f'<path d="M72 92Q72 40 128 40Q184 40 184 92Z" fill="{hatc}"/>'
                 f'<path d="M72 92Q120 80 196 98Q200 106 190 106Q130 96 72 100Z" fill="{hatc}" stroke="#000" stroke-opacity="0.25" stroke-width="3"/>'
                 '<circle cx="128" cy="42" r="6" fill="#000" fill-opacity="0.25"/>')
    elif hat == "bandana":
        p.append(f'<path d="M74 96Q72 48 128 46Q184 48 182 96Q128 78 74 96Z" fill="{hatc}"/>'
                 f'<path d="M178 88L204 104L186 112Z" fill="{hatc}"/>'
                 + "".join(f'<circle cx="{x}" cy="{y}" r="4" fill="#fff" fill-opacity="0.8"/>' for x, y in ((100, 66), (128, 58), (156, 66), (114, 80), (142, 80))))
    else:
        p.append(f'<path d="M70 110Q66 50 128 48Q190 50 186 110Q176 78 128 74Q88 76 70 110Z" fill="{hair}"/>')
    p.append("</g>")
    p.append('<circle cx="128" cy="128" r="122" fill="none" stroke="#fff" stroke-width="6"/>')
    svg(f"avatar_{i}", 256, 256, "".join(p),
        defs=rad("bg", [(0, "#ffffff", 1), (0.25, bg, 1), (1, bg, 1)], cx=0.5, cy=0.35, r=0.8))


for i, a in enumerate(AV):
    avatar(i, *a)
print("wrote", len(os.listdir(OUT)), "files to", OUT)
