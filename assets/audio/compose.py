#!/usr/bin/env python3
"""Writes the game's three music loops as Standard MIDI files (menu.mid, race.mid, win.mid) beside
this script. Our own little pieces for General MIDI instruments; each file is exactly a whole number
of bars long, every note ends inside it, so the game can loop it without a seam.

Run it again after changing a piece: python3 assets/audio/compose.py
"""

import os
import struct

TPQ = 480  # ticks per quarter note

NOTE = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}


def pitch(name):
    """'F#5' -> MIDI key number (C4 = 60)."""
    n = NOTE[name[0]]
    i = 1
    while name[i] in '#b':
        n += 1 if name[i] == '#' else -1
        i += 1
    return n + 12 * (int(name[i:]) + 1)


def vlq(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


class Track:
    def __init__(self, name, channel=0, program=None, volume=100, pan=64, reverb=40):
        self.events = []  # (tick, order, bytes)
        self.channel = channel
        self.meta(0, 0x03, name.encode())
        if program is not None:
            self.raw(0, bytes([0xC0 | channel, program]))
        if channel is not None:
            self.raw(0, bytes([0xB0 | channel, 7, volume]))
            self.raw(0, bytes([0xB0 | channel, 10, pan]))
            self.raw(0, bytes([0xB0 | channel, 91, reverb]))

    def raw(self, tick, data):
        self.events.append((int(round(tick)), len(self.events), data))

    def meta(self, tick, kind, data):
        self.raw(tick, bytes([0xFF, kind]) + vlq(len(data)) + data)

    def note(self, beat, beats, key, velocity, gate=0.92):
        """A note from `beat` lasting `beats` (in quarter notes); it sounds for `gate` of that."""
        if isinstance(key, str):
            key = pitch(key)
        start = beat * TPQ
        end = start + max(beats * gate * TPQ, 30)
        self.raw(start, bytes([0x90 | self.channel, key, max(1, min(127, int(velocity)))]))
        self.raw(end, bytes([0x80 | self.channel, key, 0]))

    def encode(self, end_tick):
        # Note-offs before note-ons at the same tick, so a repeated note is not cut short.
        evs = sorted(self.events, key=lambda e: (e[0], 0 if (e[2][0] & 0xF0) == 0x80 else 1, e[1]))
        body = b''
        now = 0
        for tick, _, data in evs:
            assert tick <= end_tick, 'a note runs past the end of the loop'
            body += vlq(tick - now) + data
            now = tick
        body += vlq(end_tick - now) + b'\xFF\x2F\x00'
        return b'MTrk' + struct.pack('>I', len(body)) + body


def write(path, bpm, bars, tracks, beats_per_bar=4):
    end = bars * beats_per_bar * TPQ
    tempo = Track('tempo', channel=None)
    tempo.meta(0, 0x51, struct.pack('>I', int(60_000_000 / bpm))[1:])
    tempo.meta(0, 0x58, bytes([beats_per_bar, 2, 24, 8]))
    data = b'MThd' + struct.pack('>IHHH', 6, 1, len(tracks) + 1, TPQ)
    data += tempo.encode(end)
    for t in tracks:
        data += t.encode(end)
    with open(path, 'wb') as f:
        f.write(data)


def melody(track, notes, velocity, start=0.0, gate=0.9):
    """notes: list of (name or None for a rest, beats)."""
    beat = start
    for i, (name, beats) in enumerate(notes):
        if name:
            accent = 8 if abs(beat - round(beat)) < 1e-6 and int(round(beat)) % 2 == 0 else 0
            track.note(beat, beats, name, velocity + accent - (i % 3) * 2, gate)
        beat += beats
    return beat


CHORDS = {  # root, third, fifth as names in a low octave
    'G': ('G2', 'B2', 'D3'), 'C': ('C3', 'E3', 'G3'), 'D': ('D3', 'F#3', 'A3'), 'Em': ('E2', 'G2', 'B2'),
    'A': ('A2', 'C#3', 'E3'), 'F': ('F2', 'A2', 'C3'), 'Am': ('A2', 'C3', 'E3'),
}


def up(name, octaves):
    return name[:-1] + str(int(name[-1]) + octaves)


# --- menu: an easy country lilt in G, guitar picking under a flute ----------------------------------
def menu(path):
    chords = ['G', 'C', 'D', 'G', 'Em', 'C', 'D', 'G']
    guitar = Track('guitar', 0, program=25, volume=90, pan=48)
    bass = Track('bass', 1, program=32, volume=95, pan=64)
    flute = Track('flute', 2, program=73, volume=92, pan=76, reverb=60)
    drums = Track('drums', 9, volume=70, reverb=30)
    for bar, c in enumerate(chords):
        r, t, f = CHORDS[c]
        voicing = [up(r, 1), up(f, 1), up(r, 2), up(t, 2)]
        for i, k in enumerate([0, 1, 2, 3, 2, 1, 2, 3]):
            guitar.note(bar * 4 + i * 0.5, 0.5, voicing[k], 62 + (6 if i % 2 == 0 else 0), gate=1.6 if i < 7 else 0.95)
        bass.note(bar * 4, 2, r, 86)
        bass.note(bar * 4 + 2, 2, up(f, -1), 74)
        drums.note(bar * 4, 0.5, 36, 64)
        drums.note(bar * 4 + 2, 0.5, 36, 56)
        drums.note(bar * 4 + 1, 0.5, 37, 46)
        drums.note(bar * 4 + 3, 0.5, 37, 50)
        for e in range(8):
            drums.note(bar * 4 + e * 0.5, 0.25, 42, 30 + (8 if e % 2 == 0 else 0))
    melody(flute, [
        ('D5', 1), ('B4', .5), ('D5', .5), ('G5', 1.5), ('F#5', .5),
        ('E5', 1.5), ('D5', .5), ('C5', 1), ('E5', 1),
        ('D5', 1), ('A4', 1), ('F#5', 1), ('E5', .5), ('D5', .5),
        ('B4', 2), (None, 1), ('D5', 1),
        ('E5', 1), ('G5', 1), ('B5', 1.5), ('A5', .5),
        ('G5', 1), ('E5', 1), ('C5', 1), ('E5', 1),
        ('F#5', 1), ('A5', 1), ('D5', 1), ('E5', .5), ('F#5', .5),
        ('G5', 3), (None, 1),
    ], 84)
    # The guitar's last picked notes ring past the end: keep them inside the loop.
    write(path, 92, len(chords), [guitar, bass, flute, drums])


# --- race: a quick hoedown in D, banjo rolls and a fiddle tune --------------------------------------
def race(path):
    chords = ['D', 'D', 'G', 'D', 'D', 'D', 'A', 'D', 'G', 'G', 'D', 'D', 'A', 'A', 'D', 'A']
    banjo = Track('banjo', 0, program=105, volume=84, pan=40)
    fiddle = Track('fiddle', 1, program=40, volume=96, pan=84, reverb=45)
    bass = Track('bass', 2, program=32, volume=100, pan=64)
    chop = Track('guitar', 3, program=25, volume=72, pan=60)
    drums = Track('drums', 9, volume=82, reverb=25)
    for bar, c in enumerate(chords):
        r, t, f = CHORDS[c]
        roll = [up(r, 2), up(t, 2), up(f, 2), up(r, 3), up(t, 2), up(f, 2), up(r, 3), up(f, 2)]
        for i, k in enumerate(roll):
            banjo.note(bar * 4 + i * 0.5, 0.5, k, 70 + (10 if i % 3 == 0 else 0))
        bass.note(bar * 4, 1, r, 96)
        bass.note(bar * 4 + 2, 1, up(f, -1), 86)
        for beat in (1, 3):
            for k in (t, f, up(r, 1)):
                chop.note(bar * 4 + beat, 0.5, up(k, 1), 66, gate=0.4)
        drums.note(bar * 4, 0.5, 36, 90)
        drums.note(bar * 4 + 2, 0.5, 36, 82)
        drums.note(bar * 4 + 1, 0.5, 38, 74)
        drums.note(bar * 4 + 3, 0.5, 38, 78)
        for e in range(8):
            drums.note(bar * 4 + e * 0.5, 0.25, 42, 44 + (10 if e % 2 == 0 else 0))
    drums.note(0, 1, 49, 70)  # a cymbal where the loop comes round
    melody(fiddle, [
        ('A4', .5), ('B4', .5), ('D5', 1), ('D5', .5), ('E5', .5), ('F#5', 1),
        ('A5', 1), ('F#5', .5), ('E5', .5), ('D5', 1), ('B4', .5), ('A4', .5),
        ('B4', 1), ('D5', .5), ('B4', .5), ('G4', 1), ('B4', .5), ('D5', .5),
        ('F#5', 1.5), ('E5', .5), ('D5', 2),
        ('A4', .5), ('B4', .5), ('D5', 1), ('F#5', .5), ('G5', .5), ('A5', 1),
        ('B5', 1), ('A5', .5), ('F#5', .5), ('A5', 1), ('F#5', .5), ('E5', .5),
        ('E5', 1), ('C#5', .5), ('E5', .5), ('A5', 1), ('G5', .5), ('E5', .5),
        ('D5', 2), (None, 1), ('A4', 1),
        ('G5', 1), ('B5', .5), ('G5', .5), ('D5', 1), ('G5', 1),
        ('B5', .5), ('A5', .5), ('G5', .5), ('F#5', .5), ('E5', 1), ('D5', 1),
        ('F#5', 1), ('A5', .5), ('F#5', .5), ('D5', 1), ('F#5', 1),
        ('A5', .5), ('B5', .5), ('A5', .5), ('F#5', .5), ('D5', 2),
        ('C#5', 1), ('E5', .5), ('C#5', .5), ('A4', 1), ('E5', 1),
        ('G5', .5), ('F#5', .5), ('E5', .5), ('D5', .5), ('C#5', 1), ('E5', 1),
        ('D5', 1), ('F#5', 1), ('A5', 1), ('F#5', 1),
        ('E5', 1), ('C#5', 1), ('A4', 1), (None, 1),
    ], 92, gate=0.85)
    write(path, 132, len(chords), [banjo, fiddle, bass, chop, drums])


# --- win: a short brass fanfare in C over strings and timpani ---------------------------------------
def win(path):
    chords = ['C', 'F', 'C', 'G']
    trumpet = Track('trumpet', 0, program=56, volume=100, pan=70, reverb=60)
    brass = Track('brass', 1, program=61, volume=84, pan=52, reverb=60)
    strings = Track('strings', 2, program=48, volume=78, pan=64, reverb=70)
    bass = Track('tuba', 3, program=58, volume=90, pan=64)
    timpani = Track('timpani', 4, program=47, volume=96, pan=64, reverb=50)
    drums = Track('drums', 9, volume=80, reverb=50)
    for bar, c in enumerate(chords):
        r, t, f = CHORDS[c]
        for beat in (0, 2):
            for k in (up(r, 1), up(t, 1), up(f, 1)):
                brass.note(bar * 4 + beat, 2, k, 76 if beat == 0 else 66, gate=0.8)
        for k in (up(r, 2), up(t, 2), up(f, 2)):
            strings.note(bar * 4, 4, k, 60, gate=0.97)
        bass.note(bar * 4, 2, r, 90)
        bass.note(bar * 4 + 2, 2, up(f, -1), 80)
        timpani.note(bar * 4, 1, r, 96)
    for i in range(8):  # a timpani roll into the loop's return
        timpani.note(14 + i * 0.25, 0.25, 'G2', 60 + i * 5)
    drums.note(0, 2, 49, 88)
    drums.note(8, 2, 49, 70)
    for i in range(4):
        drums.note(15 + i * 0.25, 0.25, 38, 60 + i * 8)
    melody(trumpet, [
        ('G4', .5), ('C5', .5), ('E5', .5), ('G5', .5), ('C6', 1.5), ('G5', .5),
        ('A5', 1), ('F5', .5), ('A5', .5), ('C6', 1), ('A5', 1),
        ('G5', 1), ('E5', .5), ('G5', .5), ('C6', 1), ('E6', 1),
        ('D6', 1.5), ('C6', .5), ('B5', 1), ('G5', 1),
    ], 96, gate=0.88)
    write(path, 112, len(chords), [trumpet, brass, strings, bass, timpani, drums])


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    menu(os.path.join(here, 'menu.mid'))
    race(os.path.join(here, 'race.mid'))
    win(os.path.join(here, 'win.mid'))
