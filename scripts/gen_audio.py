#!/usr/bin/python3
"""Makes the game's sound clips with sox and lame: the menu loop, the battle loop and the card tap.

Run with Debian's python3: /usr/bin/python3 scripts/gen_audio.py [--stats]
Needs sox and lame (scripts/deps.sh installs both). The output, assets/GameRes/Audio/*.mp3, is
committed; the build does not run this. sox runs in repeatable mode, so the same script makes the
same files. --stats prints the level of every track, for balancing the mix.

How a loop is made: every voice is a row of notes, each note exactly its slot long (tempos are
chosen so that a sixteenth is a whole number of samples), so the voices line up to the sample and
every note fades to nothing before its slot ends. The mix is laid down twice in a row and the room
(chorus, reverb) runs over both copies; the second copy is kept. Its start then carries the reverb
tail of its own end, which is what lets the loop join without a click or a dry restart.

Sections: notes and the sox runner; instruments; the menu loop; the battle loop; the tap; mixing
and encoding.
"""

import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
OUT = os.path.join(ROOT, "assets", "GameRes", "Audio")
RATE = 44100
BITRATE_KBPS = 96
SHOW_STATS = "--stats" in sys.argv

# ---------------------------------------------------------------------------------------------
# notes and the sox runner

NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(note):
    """MIDI number of a note name such as "A4", "F#3" or "Bb5"."""
    semitone = NAMES[note[0]]
    rest = note[1:]
    while rest and rest[0] in "#b":
        semitone += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + semitone


def hz(note):
    """Equal temperament, A4 = 440 Hz."""
    return 440.0 * 2 ** ((midi(note) - 69) / 12.0)


def shift(note, octaves):
    """The same note some octaves up (or down)."""
    body = note.rstrip("0123456789")
    return body + str(int(note[len(body):]) + octaves)


def fmt(value):
    return "%.4f" % value


class Work:
    """A scratch folder and a small pool that runs sox jobs side by side."""

    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        self.pool = ThreadPoolExecutor(max_workers=4)
        self.pending = []

    def path(self, stem):
        self.count += 1
        return os.path.join(self.folder, "%s_%05d.wav" % (stem, self.count))

    @staticmethod
    def run(args):
        subprocess.run(["sox", "-R", "-V2"] + [str(a) for a in args], check=True)

    def later(self, *commands):
        """Runs the commands one after another on the pool."""
        self.pending.append(self.pool.submit(lambda: [Work.run(c) for c in commands]))

    def finish(self):
        for job in self.pending:
            job.result()
        self.pending = []


def blank():
    """sox arguments of a silent mono input that synth effects write over, and the output format."""
    return ["-r", RATE, "-c", 1, "-n", "-b", 32, "-e", "floating-point"]


def envelope(samples, attack, release):
    """A soft start and a decay over `release` seconds that ends exactly at the slot's end."""
    seconds = samples / RATE
    attack = min(attack, seconds / 4)
    release = min(release, seconds - attack - 0.001)
    return ["fade", "q", fmt(attack), "%ds" % samples, fmt(release)]


# ---------------------------------------------------------------------------------------------
# instruments
#
# An instrument turns (frequency, samples) into layers; a layer is one oscillator chain with its
# own level and envelope (upper partials die away sooner, as they do on real strings and bells).
# The layers of a note are mixed into the note's file.


def layer(shape, freq, samples, gain, shaping):
    n = "%ds" % samples
    # freq: Hz, a sweep() text, or None for noise.
    if freq is None:
        oscillator = ["synth", n, shape]
    else:
        oscillator = ["synth", n, shape, freq if isinstance(freq, str) else fmt(freq)]
    return oscillator + ["gain", gain] + shaping


def sweep(start, end):
    return "%s/%s" % (fmt(start), fmt(end))


def bell(freq, samples):
    """The menu melody: a sine with a quiet octave and twelfth that fade faster than it does."""
    length = samples / RATE
    return [
        layer("sine", freq, samples, -17, envelope(samples, 0.02, length * 0.9)),
        layer("sine", freq * 2, samples, -29, envelope(samples, 0.01, length * 0.5)),
        layer("sine", freq * 3, samples, -38, envelope(samples, 0.005, length * 0.3)),
    ]


def harp(freq, samples):
    """Plucked strings for arpeggios, rounded off so they never bite."""
    return [layer("pluck", freq, samples, -15, ["lowpass", 2400] + envelope(samples, 0.004, samples / RATE * 0.7))]


def pad(freqs, samples, shape="triangle", cutoff=900, gain=-29):
    """A chord that swells in and out over its bar."""
    return [layer(shape, f, samples, gain, ["lowpass", cutoff, "lowpass", cutoff] + envelope(samples, 0.4, 0.5))
            for f in freqs]


def soft_bass(freq, samples):
    return [
        layer("sine", freq, samples, -17, envelope(samples, 0.02, samples / RATE * 0.6)),
        layer("triangle", freq * 2, samples, -32, ["lowpass", 600] + envelope(samples, 0.02, samples / RATE * 0.4)),
    ]


def pulse_bass(freq, samples):
    """The battle bass: a rounded square that plucks every eighth, with a sine for weight."""
    length = samples / RATE
    return [
        layer("square", freq, samples, -27, ["lowpass", 700, "lowpass", 1100] + envelope(samples, 0.003, length * 0.8)),
        layer("sine", freq, samples, -19, envelope(samples, 0.003, length * 0.9)),
    ]


def lead(freq, samples):
    """The battle melody: a filtered square with a sine under it and a quiet octave shimmer."""
    length = samples / RATE
    return [
        layer("square", freq, samples, -29, ["lowpass", 2200, "lowpass", 3200] + envelope(samples, 0.008, length * 0.7)),
        layer("sine", freq, samples, -20, envelope(samples, 0.008, length * 0.8)),
        layer("triangle", freq * 2, samples, -34, envelope(samples, 0.008, length * 0.4)),
    ]


def kick(samples, accent):
    hit = min(samples, int(0.32 * RATE))
    return [layer("sine", sweep(130, 42), hit, -7 if accent else -9,
                  ["fade", "h", "0.002", "%ds" % hit, fmt(hit / RATE * 0.95), "pad", "0", "%ds" % (samples - hit)])]


def snare(samples, accent):
    hit = min(samples, int(0.18 * RATE))
    tail = ["pad", "0", "%ds" % (samples - hit)]
    return [
        layer("whitenoise", None, hit, -11 if accent else -15,
              ["highpass", 900, "lowpass", 8000, "fade", "l", "0.001", "%ds" % hit, fmt(hit / RATE * 0.97)] + tail),
        layer("sine", 185, hit, -15, ["fade", "l", "0.001", "%ds" % hit, fmt(hit / RATE * 0.6)] + tail),
    ]


def hat(samples, accent):
    hit = min(samples, int(0.06 * RATE))
    return [layer("whitenoise", None, hit, -9 if accent else -14,
                  ["highpass", 7500, "highpass", 7500, "fade", "l", "0.0005", "%ds" % hit, fmt(hit / RATE - 0.001),
                   "pad", "0", "%ds" % (samples - hit)])]


def render(work, layers, stem):
    """Queues one note: its layers, mixed when there is more than one. Returns the note's file."""
    out = work.path(stem)
    if len(layers) == 1:
        work.later(blank() + [out] + layers[0])
        return out
    parts = [work.path(stem + "_part") for _ in layers]
    commands = [blank() + [part] + chain for part, chain in zip(parts, layers)]
    mix = ["-m"]
    for part in parts:
        mix += ["-v", 1, part]
    work.later(*(commands + [mix + ["-b", 32, "-e", "floating-point", out]]))
    return out


def silence(work, samples):
    out = work.path("rest")
    work.later(blank() + [out, "trim", 0, "%ds" % samples])
    return out


def join(work, parts, stem):
    """Waits for the queued notes and plays them one after another into a track."""
    work.finish()
    out = work.path(stem + "_track")
    Work.run(parts + [out])
    if SHOW_STATS:
        stats = subprocess.run(["sox", out, "-n", "stats"], capture_output=True, text=True).stderr
        rms = [line.split()[-1] for line in stats.splitlines() if line.startswith("RMS lev dB")]
        print("  %-8s RMS %s dB" % (stem, rms[0] if rms else "?"))
    return out


def melody_track(work, notes, step, instrument, stem):
    """A row of (note name or None for a rest, length in steps)."""
    parts = []
    for note, steps in notes:
        samples = int(round(steps * step))
        parts.append(silence(work, samples) if note is None else render(work, instrument(hz(note), samples), stem))
    return join(work, parts, stem)


def chord_track(work, chords, step, instrument, stem):
    """A row of (note names, length in steps)."""
    parts = [render(work, instrument([hz(n) for n in names], int(round(steps * step))), stem)
             for names, steps in chords]
    return join(work, parts, stem)


def drum_track(work, pattern, step, instrument, stem):
    """One character a step: 'X' an accented hit, 'x' a hit, '.' nothing; a hit rings until the next."""
    parts = []
    i = 0
    while i < len(pattern):
        length = 1
        while i + length < len(pattern) and pattern[i + length] == ".":
            length += 1
        samples = length * step
        if pattern[i] == ".":
            parts.append(silence(work, samples))
        else:
            parts.append(render(work, instrument(samples, pattern[i] == "X"), stem))
        i += length
    return join(work, parts, stem)


# ---------------------------------------------------------------------------------------------
# the menu loop: C major, 75 beats a minute, eight bars of four; a bell melody over a harp,
# a warm pad and a soft bass

MENU_BEAT = RATE * 60 // 75  # 35280 samples
MENU_CHORDS = [  # (notes, beats)
    (["C3", "E3", "G3", "B3"], 4), (["A2", "C3", "E3", "G3"], 4),
    (["F2", "A2", "C3", "E3"], 4), (["G2", "B2", "D3", "A3"], 4),
    (["C3", "E3", "G3", "B3"], 4), (["E2", "G2", "B2", "D3"], 4),
    (["F2", "A2", "C3", "E3"], 4), (["G2", "C3", "D3", "F3"], 2), (["G2", "B2", "D3", "F3"], 2),
]
MENU_MELODY = [  # (note, beats)
    ("G5", 1.5), ("E5", 0.5), ("D5", 1), ("E5", 1),
    ("C5", 2), ("A4", 1), ("C5", 1),
    ("A4", 1.5), ("C5", 0.5), ("F5", 1), ("E5", 1),
    ("D5", 3), (None, 1),
    ("G5", 1.5), ("A5", 0.5), ("G5", 1), ("E5", 1),
    ("E5", 1), ("D5", 1), ("B4", 1), ("G4", 1),
    ("A4", 1.5), ("C5", 0.5), ("F5", 1), ("E5", 1),
    ("D5", 2), ("B4", 1), (None, 1),
]
MENU_ARPEGGIO = [0, 1, 2, 4, 3, 2, 1, 2]  # eighths over the chord an octave up and its root above


def menu_loop(work):
    harp_notes = []
    bass_notes = []
    for names, beats in MENU_CHORDS:
        tones = [shift(n, 1) for n in names] + [shift(names[0], 2)]
        harp_notes += [(tones[i], 1) for i in MENU_ARPEGGIO[: beats * 2]]
        root, fifth = shift(names[0], -1), shift(names[2], -1)
        bass_notes += [(root, beats / 2), (fifth, beats / 2)] if beats == 4 else [(root, beats)]
    tracks = [  # (file, gain, pan 0 left .. 1 right)
        (melody_track(work, MENU_MELODY, MENU_BEAT, bell, "bell"), 1.0, 0.55),
        (melody_track(work, harp_notes, MENU_BEAT / 2, harp, "harp"), 1.0, 0.38),
        (chord_track(work, MENU_CHORDS, MENU_BEAT, pad, "pad"), 1.0, 0.5),
        (melody_track(work, bass_notes, MENU_BEAT, soft_bass, "bass"), 1.0, 0.5),
    ]
    room = ["chorus", 0.7, 0.9, 45, 0.3, 0.25, 2, "-s", "reverb", 65, 40, 90, 100, 20]
    return master(work, tracks, room, 32 * MENU_BEAT, "menu")


# ---------------------------------------------------------------------------------------------
# the battle loop: A minor, 126 beats a minute, twelve bars; drums, a pulsing bass, a plucked
# arpeggio, a sawtooth pad and a square lead that climbs to the turnaround on E

BATTLE_BEAT = RATE * 60 // 126  # 21000 samples
BATTLE_STEP = BATTLE_BEAT // 4  # a sixteenth: 5250 samples
BATTLE_CHORDS = [  # one bar (16 steps) each
    ["A3", "C4", "E4"], ["F3", "A3", "C4"], ["C4", "E4", "G4"], ["G3", "B3", "D4"],
    ["A3", "C4", "E4"], ["F3", "A3", "C4"], ["C4", "E4", "G4"], ["G3", "B3", "D4"],
    ["D4", "F4", "A4"], ["F3", "A3", "C4"], ["G3", "B3", "D4"], ["E3", "G#3", "B3"],
]
BATTLE_LEAD = [  # (note, sixteenths)
    ("A4", 2), ("C5", 2), ("E5", 4), ("D5", 2), ("C5", 2), ("E5", 4),
    ("F5", 4), ("E5", 2), ("D5", 2), ("C5", 4), ("A4", 4),
    ("G4", 2), ("C5", 2), ("E5", 4), ("G5", 4), ("E5", 4),
    ("D5", 6), ("B4", 2), ("D5", 4), (None, 4),
    ("A5", 4), ("G5", 2), ("E5", 2), ("A5", 4), ("G5", 2), ("E5", 2),
    ("F5", 4), ("A5", 4), ("G5", 2), ("F5", 2), ("E5", 4),
    ("E5", 4), ("G5", 4), ("C6", 4), ("G5", 4),
    ("B5", 6), ("A5", 2), ("G5", 4), ("D5", 4),
    ("F5", 4), ("E5", 2), ("D5", 2), ("A4", 4), ("D5", 4),
    ("C5", 4), ("A4", 2), ("C5", 2), ("F5", 4), ("A5", 4),
    ("G5", 4), ("F5", 2), ("E5", 2), ("D5", 4), ("B4", 4),
    ("G#5", 6), ("B5", 2), ("E5", 4), ("G#4", 4),
]
BATTLE_ARPEGGIO = [0, 1, 2, 3, 4, 3, 2, 1] * 2  # sixteenths over the chord and its octave
BATTLE_KICK = "X...x.....x.x..." * 11 + "X...x...X...x.x."
BATTLE_SNARE = "....X.......X..." * 11 + "....X.......X.xx"
BATTLE_HAT = "x.X.x.X.x.X.x.X." * 12


def battle_loop(work):
    arp_notes = []
    bass_notes = []
    for names in BATTLE_CHORDS:
        tones = names + [shift(n, 1) for n in names]
        arp_notes += [(tones[i], 1) for i in BATTLE_ARPEGGIO]
        root = shift(names[0], -1)
        bass_notes += [(root, 2), (root, 2), (names[0], 2), (root, 2)] * 2
    tracks = [
        (melody_track(work, BATTLE_LEAD, BATTLE_STEP, lead, "lead"), 1.0, 0.52),
        (melody_track(work, arp_notes, BATTLE_STEP, harp, "arp"), 0.6, 0.32),
        (melody_track(work, bass_notes, BATTLE_STEP, pulse_bass, "pbass"), 1.0, 0.5),
        (chord_track(work, [(c, 16) for c in BATTLE_CHORDS], BATTLE_STEP,
                     lambda f, s: pad(f, s, "sawtooth", 1300, -31), "bpad"), 1.0, 0.64),
        (drum_track(work, BATTLE_KICK, BATTLE_STEP, kick, "kick"), 1.0, 0.5),
        (drum_track(work, BATTLE_SNARE, BATTLE_STEP, snare, "snare"), 1.0, 0.46),
        (drum_track(work, BATTLE_HAT, BATTLE_STEP, hat, "hat"), 1.0, 0.62),
    ]
    room = ["reverb", 32, 50, 60, 100, 8]
    return master(work, tracks, room, 48 * BATTLE_BEAT, "battle")


# ---------------------------------------------------------------------------------------------
# the tap: a woody knock under a bright tick, about 80 ms, that starts at once


def tap(work):
    samples = int(0.08 * RATE)
    tick = int(0.012 * RATE)
    layers = [
        layer("sine", sweep(1500, 620), samples, -6, ["fade", "l", "0.0006", "%ds" % samples, "0.078"]),
        layer("sine", sweep(3600, 2900), samples, -16, ["fade", "l", "0.0004", "%ds" % samples, "0.05"]),
        layer("whitenoise", None, tick, -17, ["highpass", 2500, "fade", "l", "0.0003", "%ds" % tick, "0.011",
                                              "pad", "0", "%ds" % (samples - tick)]),
    ]
    note = render(work, layers, "tap")
    work.finish()
    stereo = work.path("tap_stereo")
    Work.run([note, "-b", 16, "-c", 2, stereo, "highpass", 300, "remix", "1v0.9", "1v0.9", "gain", "-n", "-3"])
    return stereo


# ---------------------------------------------------------------------------------------------
# mixing and encoding


def master(work, tracks, room, loop_samples, stem):
    """Mixes (file, gain, pan) tracks, runs the room over two copies in a row, keeps the second."""
    if SHOW_STATS:
        print(stem)
    stereo = []
    for path, gain, pan in tracks:
        out = work.path(stem + "_stereo")
        left, right = gain * (1 - pan) * 2 ** 0.5, gain * pan * 2 ** 0.5
        work.later([path, "-c", 2, out, "remix", "1v%.3f" % left, "1v%.3f" % right])
        stereo.append(out)
    work.finish()
    mixed = work.path(stem + "_mix")
    args = ["-m"]
    for path in stereo:
        args += ["-v", 1, path]
    Work.run(args + [mixed])
    twice = work.path(stem + "_twice")
    Work.run([mixed, mixed, twice])
    wet = work.path(stem + "_wet")
    Work.run([twice, wet, "highpass", 35] + room)
    loop = work.path(stem + "_loop")
    Work.run([wet, "-b", 16, loop, "trim", "%ds" % loop_samples, "%ds" % loop_samples, "gain", "-n", "-1.5"])
    return loop


def encode(source, name):
    target = os.path.join(OUT, name + ".mp3")
    subprocess.run(["lame", "--quiet", "-b", str(BITRATE_KBPS), "--cbr", "--resample", "44.1", "-q", "2",
                    "--tt", name, "--ta", "Brisko", source, target], check=True)
    return target


def main():
    for tool in ("sox", "lame"):
        if not shutil.which(tool):
            sys.exit("gen_audio: %s is missing; run scripts/deps.sh" % tool)
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="brisko-audio-") as folder:
        work = Work(folder)
        made = [encode(menu_loop(work), "MainAudio"), encode(battle_loop(work), "BattleAudio"),
                encode(tap(work), "ClickCard")]
    for path in made:
        print("%s: %d bytes" % (os.path.relpath(path, ROOT), os.path.getsize(path)))


if __name__ == "__main__":
    main()
