"""The long customer session that the benchmarks run: a catalogue, a client table and the typed input.

A 100-article catalogue and a scripted customer session of N menu actions (adding,
re-quantifying and removing cart lines, recaps, listings, resets, then checkout). The session
is the same for a given N and seed, so that two builds run on exactly the same input.
"""

import os
import random


def catalogue():
    lines = []
    for i in range(100):
        ref = 1000 + i
        lines.append(f"\t {ref}\t  {1 + i % 7:.2f}\t {0.5 + i % 5:.2f}\t {2 + i * 0.37:.2f}\n")
    return "".join(lines)


def session(actions, seed=1):
    rng = random.Random(seed)
    typed = ["2", "1", "1", "5000", "800", "900"]  # client 1, budget 5000, volume, load
    cart = []
    for _ in range(actions):
        roll = rng.random()
        if len(cart) >= 90 or roll < 0.03:
            typed.append("6")
            cart.clear()
        elif roll < 0.45 or not cart:
            ref = 1000 + rng.randrange(100)
            typed += ["3", str(ref), str(rng.randrange(1, 6))]
            cart.append(ref)
        elif roll < 0.60:
            typed += ["5", str(rng.choice(cart)), str(rng.randrange(0, 9))]
        elif roll < 0.75:
            ref = rng.choice(cart)
            typed += ["4", str(ref)]
            cart.remove(ref)
        elif roll < 0.90:
            typed.append("1")
        else:
            typed.append("2")
    typed += ["9", "0"]
    return "\n".join(typed) + "\n"


def ecrire_session(folder, actions, seed=1):
    """Writes folder/donnee/ (catalogue and a client table with client 1) and folder/input.

    The folder must exist and hold neither. Returns the path of the typed input."""
    os.mkdir(os.path.join(folder, "donnee"))
    with open(os.path.join(folder, "donnee", "articles.txt"), "w") as f:
        f.write(catalogue())
    with open(os.path.join(folder, "donnee", "client.txt"), "w") as f:
        f.write("1 0.00 0\n")
    typed_path = os.path.join(folder, "input")
    with open(typed_path, "w") as f:
        f.write(session(actions, seed))
    return typed_path
