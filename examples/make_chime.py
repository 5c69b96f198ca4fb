#!/usr/bin/env python3
"""Writes chime.wav beside this script: three struck notes, one second of 16-bit stereo at 44.1 kHz."""
import math
import struct
import wave
from pathlib import Path

RATE = 44100
NOTES = [(0.0, 523.25, 0.25), (0.15, 659.26, 0.5), (0.3, 783.99, 0.75)]  # start, pitch, place from left to right
PARTIALS = [(1.0, 0.25, 5), (2.76, 0.08, 9), (5.4, 0.03, 14)]  # multiple of the pitch, level, decay


def note(age, pitch):
    if age < 0:
        return 0.0
    ringing = sum(level * math.exp(-decay * age) * math.sin(2 * math.pi * pitch * multiple * age)
                  for multiple, level, decay in PARTIALS)
    return min(1.0, age / 0.002) * ringing


def frame(time):
    fade = min(1.0, (1.0 - time) / 0.1)
    levels = [(note(time - start, pitch) * fade * 32767, place) for start, pitch, place in NOTES]
    return struct.pack("<hh", round(sum(level * (1 - place) for level, place in levels)),
                       round(sum(level * place for level, place in levels)))


with wave.open(str(Path(__file__).with_name("chime.wav")), "wb") as clip:
    clip.setparams((2, 2, RATE, 0, "NONE", ""))
    clip.writeframes(b"".join(frame(i / RATE) for i in range(RATE)))
