"""Times each encoder and its peer in turn on real audio, and prints the table in Markdown."""
import dataclasses
import os
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ORVANE = ROOT / "build/bin/orvane"
SAMPLES = Path("/usr/share/sonic-pi/samples")
CLIP = ROOT / "examples/chime.wav"
ROUNDS = 7

FLAC = "flac -6 --silent -f -o {out}.flac {wav}"
FFMPEG = "ffmpeg -v error -y -i {wav}"


@dataclass
class Row:
    name: str
    extension: str
    peer: str
    peer_command: str
    goal: float  # The most time allowed, as a multiple of the peer's, or of the floor's where there is one.
    settings: str = ""
    clip: bool = False
    rounds: int = ROUNDS
    floor_command: str = ""  # The same arithmetic alone, in our order, which the encoder cannot beat by much.
    floor: float = 0  # Its time as a multiple of the peer's, once measured.


ROWS = [
    Row("FLAC", "flac", "flac -6", FLAC, 1.05),
    Row("FLAC, one second", "flac", "ffmpeg", FFMPEG + " {out}.flac", 0.5, clip=True),
    Row("WAV", "wav", "sox", "sox {wav} {out}.wav", 1.0),
    Row("AIFF", "aif", "sox", "sox {wav} {out}.aif", 1.0),
    Row("Apple Lossless", "m4a", "ffmpeg", FFMPEG + " -c:a alac {out}.m4a", 0.15),
    Row("Monkey's Audio, fast", "ape", "flac -6", FLAC, 1.0, "Compression=1000"),
    Row("Monkey's Audio, normal", "ape", "flac -6", FLAC, 0.35, "Compression=2000"),
    Row("Monkey's Audio, high", "ape", "flac -6", FLAC, 1.6, "Compression=3000"),
    Row("Monkey's Audio, extra high", "ape", "flac -6", FLAC, 0.70, "Compression=4000"),
    Row("DSD", "dsf", "plain_dsd", "{root}/build/bench/plain_dsd 247 {out}.dsd", 1.10, rounds=1,
        floor_command="{root}/build/bench/dsd_floor 247 {out}.dsd"),
    Row("MP3", "mp3", "lame", "lame --quiet -V 4 --vbr-new {wav} {out}.mp3", 1.05, rounds=3),
]


# Encodes run side by side, each free to use every processor, beside as many confined to one processor each: the
# workers of many encodes must not slow them down together.
AT_ONCE = 16
MANY_ROWS = [
    Row(f"Apple Lossless, {AT_ONCE} at once", "m4a", f"{AT_ONCE} on one processor each", "", 1.10, rounds=3),
    Row(f"Monkey's Audio, normal, {AT_ONCE} at once", "ape", f"{AT_ONCE} on one processor each", "", 1.10,
        "Compression=2000", rounds=3),
]


def join_samples(target):
    """The 44.1 kHz 16-bit stereo samples, in name order."""
    def wanted(path):
        shown = subprocess.check_output(["metaflac", "--show-sample-rate", "--show-bps", "--show-channels", path])
        return shown.split() == [b"44100", b"16", b"2"]

    subprocess.check_call(["sox", *filter(wanted, sorted(SAMPLES.glob("*.flac"))), target])


def run_once(command, folder):
    """The seconds, the peak memory in MiB and the size of the output, which is removed."""
    memory = folder / "memory"
    start = time.perf_counter()
    subprocess.check_call(["/usr/bin/time", "-f", "%M", "-o", memory, *command], stdin=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    size = 0
    for output in folder.glob("out.*"):
        size += output.stat().st_size
        output.unlink()
    return seconds, int(memory.read_text()) / 1024, size


def run_together(commands, folder):
    """As run_once, for commands run side by side: the seconds until the last ends, the largest peak, all the bytes."""
    start = time.perf_counter()
    runs = [subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", folder / f"memory{i}", *command],
                             stdin=subprocess.DEVNULL) for i, command in enumerate(commands)]
    for run in runs:
        if run.wait() != 0:
            raise subprocess.CalledProcessError(run.returncode, run.args)
    seconds = time.perf_counter() - start
    size = 0
    for output in folder.glob("out*.*"):
        size += output.stat().st_size
        output.unlink()
    memory = max(int((folder / f"memory{i}").read_text()) / 1024 for i in range(len(commands)))
    return seconds, memory, size


def encode_command(row, wav, out):
    command = [ORVANE, "encode", "--quiet", wav, f"{out}.{row.extension}"]
    for setting in row.settings.split():
        command += ["--set", setting]
    return command


def measure(row, music, folder):
    wav, out = CLIP if row.clip else music, folder / "out"
    ours = encode_command(row, wav, out)
    peer = [word.format(wav=wav, out=out, root=ROOT) for word in row.peer_command.split()]
    rounds = [(run_once(ours, folder), run_once(peer, folder)) for _ in range(row.rounds)]
    if row.floor_command:
        floor = [word.format(wav=wav, out=out, root=ROOT) for word in row.floor_command.split()]
        floor_seconds = min(run_once(floor, folder)[0] for _ in range(row.rounds))
        peer_seconds = min(peer_round[0] for _, peer_round in rounds)
        row = dataclasses.replace(row, floor=floor_seconds / peer_seconds)
    report(row, rounds)


def measure_many(row, music, folder):
    processors = sorted(os.sched_getaffinity(0))
    ours = [encode_command(row, music, folder / f"out{i}") for i in range(AT_ONCE)]
    pinned = [["taskset", "-c", str(processors[i % len(processors)]), *command] for i, command in enumerate(ours)]
    rounds = [(run_together(ours, folder), run_together(pinned, folder)) for _ in range(row.rounds)]
    report(row, rounds)


def report(row, rounds):
    (seconds, memory, size), (peer_seconds, peer_memory, peer_size) = map(min, zip(*rounds))
    ratio = seconds / peer_seconds
    goal = row.goal * row.floor if row.floor else row.goal
    shown = f"{goal:.2f}, {row.goal:.2f} x floor {row.floor:.2f}" if row.floor else f"{goal:.2f}"
    print(f"| {row.name} | `{row.peer}` | {seconds:.3f} / {peer_seconds:.3f} | {ratio:.2f} "
          f"| {shown}{'' if ratio <= goal else ' (missed)'} | {memory:.0f} / {peer_memory:.0f} "
          f"| {size:,} / {peer_size:,} |", flush=True)


def measure_list():
    """A list control of 100,000 rows: filling it has a second, and the rest twice the time it takes with 1,000."""
    print("\n| list control | microseconds, 100,000 / 1,000 rows | time ratio | goal |")
    print("|---|---|---|---|")
    for line in subprocess.check_output([ROOT / "build/bin/long_list"], text=True).splitlines():
        name, *times = line.split("\t")
        few, many = map(float, times)
        goal, met = ("1 s", many < 1) if name == "fill" else ("2.00", many <= 2 * few)
        print(f"| {name} | {many * 1e6:,.1f} / {few * 1e6:,.1f} | {many / few:.2f} "
              f"| {goal}{'' if met else ' (missed)'} |", flush=True)


# DSD at its most: six channels at 11.2 MHz, of four seconds at rates where the resampler holds back most of it.
LOW_RATES = [100, 1000, 8000, 44100]
LOW_RATE_GOAL_MIB = 32


def write_wave(path, rate, frames, channels=6):
    """A 16-bit sweep, so that every chunk differs."""
    import array
    import math
    samples = array.array("h", (int(20000 * math.sin(frame * frame / 9e5 + channel))
                                for frame in range(frames) for channel in range(channels)))
    data = samples.tobytes()
    header = b"RIFF" + (36 + len(data)).to_bytes(4, "little") + b"WAVEfmt " + (16).to_bytes(4, "little")
    header += b"".join(value.to_bytes(size, "little") for value, size in
                       [(1, 2), (channels, 2), (rate, 4), (rate * channels * 2, 4), (channels * 2, 2), (16, 2)])
    path.write_bytes(header + b"data" + len(data).to_bytes(4, "little") + data)


def measure_low_rates(folder):
    """The peak memory of the whole program, which must not grow as the input's rate falls."""
    print("\n| DSD, six channels at 11289600 Hz, 4 s at | seconds | peak MiB | goal |")
    print("|---|---|---|---|")
    for rate in LOW_RATES:
        wav = folder / f"low{rate}.wav"
        write_wave(wav, rate, 4 * rate)
        command = encode_command(Row("", "dsf", "", "", 0, "SampleRate=11289600"), wav, folder / "out")
        seconds, memory, _ = run_once(command, folder)
        wav.unlink()
        print(f"| {rate:,} Hz | {seconds:.3f} | {memory:.0f} "
              f"| {LOW_RATE_GOAL_MIB}{'' if memory <= LOW_RATE_GOAL_MIB else ' (missed)'} |", flush=True)


def chosen(name):
    return len(sys.argv) == 1 or any(word.lower() in name.lower() for word in sys.argv[1:])


def main():
    with tempfile.TemporaryDirectory() as name:
        folder = Path(name)
        os.environ.update(XDG_CONFIG_HOME=str(folder / "config"), XDG_DATA_HOME=str(folder / "data"))
        music = folder / "music.wav"
        join_samples(music)

        print(f"{len(os.sched_getaffinity(0))} processors\n")
        print("| output | peer | seconds, ours / peer | time ratio | goal | peak MiB | bytes |")
        print("|---|---|---|---|---|---|---|")
        for row in ROWS:
            if chosen(row.name):
                measure(row, music, folder)
        for row in MANY_ROWS:
            if chosen(row.name):
                measure_many(row, music, folder)
        if chosen("DSD at low rates"):
            measure_low_rates(folder)
        if chosen("list control"):
            measure_list()


main()
