"""The long customer session that the benchmarks run: a catalogue, a client table and the typed input.

A 100-article catalogue and a scripted customer session of N menu actions (adding,
re-quantifying and removing cart lines, recaps, listings, resets, then checkout). The session
is the same for a given N and seed, so that two builds run on exactly the same input.
"""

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


# The mixed workload: runs of both interfaces one after the other on one shop, each with its own
# typed input, with about one entry in ten refused, decimal commas, listings, password changes
# (each a durable save), long carts with their recaps, and a save at every quit.

# Entries that every read of their kind refuses, so that each costs exactly one line.
REFUS_ENTIER = ["abc", "-3", "x1", ",5", "99999999999"]
REFUS_DECIMAL = ["abc", "-3", "x1", ",5", "-0.5"]


class Boutique:
    """What the generator knows of the shop between runs: the references, the clients with
    their status, and the password, as the runs it wrote leave them."""

    def __init__(self, rng, virgules):
        self.rng = rng
        self.virgules = virgules  # decimals typed with a comma at times
        self.refs = [1000 + i for i in range(60)]
        self.clients = {n: 0 for n in range(1, 31)}  # number -> status
        self.mdp = "boutique"

    def decimal(self, bas, haut):
        texte = f"{self.rng.uniform(bas, haut):.2f}"
        return texte.replace(".", ",") if self.virgules and self.rng.random() < 0.4 else texte

    def entier(self, lignes, valeur):
        """An integer entry, after a refused one about one time in ten."""
        if self.rng.random() < 0.1:
            lignes.append(self.rng.choice(REFUS_ENTIER))
        lignes.append(str(valeur))

    def reel(self, lignes, bas, haut):
        """A decimal entry above 0, after a refused one about one time in ten."""
        if self.rng.random() < 0.1:
            lignes.append(self.rng.choice(REFUS_DECIMAL))
        lignes.append(self.decimal(bas, haut))


def run_responsable(b, actions):
    rng = b.rng
    lignes = ["1", b.mdp]
    for _ in range(actions):
        choix = rng.choices(range(1, 12), weights=[4, 8, 8, 4, 8, 4, 8, 6, 5, 3, 1.6])[0]
        b.entier(lignes, choix)
        if choix == 2:
            b.entier(lignes, rng.choice(b.refs + [5]))
        elif choix == 3:
            b.entier(lignes, rng.choice(list(b.clients) + [77]))
        elif choix == 5:
            ref = rng.choice(b.refs) if rng.random() < 0.2 else rng.randrange(2000, 9000)
            b.entier(lignes, ref)
            if ref not in b.refs:
                for _ in range(3):
                    b.reel(lignes, 0.1, 50)
                if len(b.refs) < 100:
                    b.refs.append(ref)
        elif choix == 6:
            ref = rng.choice(b.refs) if len(b.refs) > 20 else 3
            b.entier(lignes, ref)
            if ref in b.refs:
                b.refs.remove(ref)
        elif choix == 7:
            b.entier(lignes, rng.choice(b.refs + [4]))
            for _ in range(3):
                b.reel(lignes, 0.1, 50)
        elif choix == 8:
            numero = rng.choice(list(b.clients)) if rng.random() < 0.3 else rng.randrange(100, 999)
            b.entier(lignes, numero)
            if numero not in b.clients and len(b.clients) < 100:
                b.clients[numero] = 0
        elif choix == 9:
            numero = rng.choice(list(b.clients))
            b.entier(lignes, numero)
            reponse = rng.choice([0, 1])
            b.entier(lignes, reponse)
            if reponse == 0:
                b.clients[numero] = 1 - b.clients[numero]
        elif choix == 10:
            numero = rng.choice(list(b.clients) + [55])
            b.entier(lignes, numero)
            if numero in b.clients:
                reponse = 0 if len(b.clients) > 10 and rng.random() < 0.5 else 1
                b.entier(lignes, reponse)
                if reponse == 0:
                    del b.clients[numero]
        elif choix == 11:
            reponse = 0 if rng.random() < 0.8 else 1
            b.entier(lignes, reponse)
            if reponse == 0:
                nouveau = "".join(rng.choice("abcXYZ123") for _ in range(rng.randrange(4, 12)))
                confirmation = nouveau if rng.random() < 0.9 else nouveau + "x"
                lignes += [nouveau, confirmation]
                b.entier(lignes, rng.randrange(0, 40))
                if confirmation == nouveau:
                    b.mdp = nouveau
    lignes.append("12")
    return lignes


def run_client(b, actions):
    rng = b.rng
    numero = rng.choice(list(b.clients))
    lignes = ["2"]
    b.entier(lignes, numero)
    budget = rng.random() < 0.5
    b.entier(lignes, 1 if budget else 0)
    if budget:
        b.reel(lignes, 20, 400)
    b.reel(lignes, 10, 300)
    b.reel(lignes, 10, 300)
    panier = []
    for _ in range(actions):
        tirage = rng.random()
        if len(panier) >= 12 or tirage < 0.03:
            b.entier(lignes, 6)
            panier.clear()
        elif tirage < 0.45 or not panier:
            ref = rng.choice(b.refs)
            b.entier(lignes, 3)
            b.entier(lignes, ref)
            b.entier(lignes, rng.randrange(0, 6))
            panier.append(ref)
        elif tirage < 0.58:
            b.entier(lignes, 5)
            lignes.append(str(rng.choice(panier)))
            b.entier(lignes, rng.randrange(0, 9))
        elif tirage < 0.70:
            ref = rng.choice(panier)
            lignes += ["4", str(ref)]
            panier.remove(ref)
        else:
            b.entier(lignes, 1 if tirage < 0.85 else 2)
    lignes.append("9")
    # The checkout asks nothing of a suspended kitty, once without a budget, once or twice with
    # one: a deduction only where it is asked once, and no answer left unread by a shorter one.
    if b.clients[numero] == 0:
        lignes += ["1", b.decimal(0, 3)] if not budget else ["0", "0"]
    return lignes


def session_mixte(lignes_voulues, graine=1, actions_par_run=200, virgules=True):
    """Returns (files, runs): the starting donnee/ files (name to text), and the typed input of
    each run, in order, of about lignes_voulues lines in all, alternating the interfaces. Without
    `virgules`, every decimal is typed with a point, as builds before the decimal comma read it."""
    rng = random.Random(graine)
    b = Boutique(rng, virgules)
    fichiers = {
        "articles.txt": "".join(f"\t {r}\t  {1 + i % 7:.2f}\t {0.5 + i % 5:.2f}\t "
                                f"{2 + i * 0.37:.2f}\n" for i, r in enumerate(b.refs)),
        "client.txt": "".join(f"{n} {rng.uniform(0, 40):.2f} 0\n" for n in b.clients),
        "mdp.txt": "erxwltxh 3",
    }
    runs = []
    total = 0
    while total < lignes_voulues:
        genere = run_responsable if len(runs) % 2 == 0 else run_client
        lignes = genere(b, actions_par_run)
        runs.append("\n".join(lignes) + "\n")
        total += len(lignes)
    return fichiers, runs


# Keyboard noise: lines drawn from what users type, right or wrong, with no regard to the
# questions; each run reads what it can of them.
MOTS_AU_HASARD = ["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
                  "-1", "1000", "1001", "1059", "2,5", "2.5", "0,5", "1e3", "abc", "boutique",
                  "", " ", "x", "nan", "inf", "-0", "99999999999", "3,25", "1,2,3", "\t7",
                  "1 2", "50", "100", "erxwltxh"]


def session_au_hasard(graine, runs=6, lignes_par_run=120):
    """Returns (files, runs) like session_mixte, each run's lines drawn at random, the first
    ones leaning to an interface and the manager's password so that both are reached."""
    rng = random.Random(graine)
    fichiers, _ = session_mixte(1, graine, 1)
    entrees = []
    for i in range(runs):
        debut = ["1", "boutique"] if i % 2 == 0 else ["2", str(rng.randrange(1, 31))]
        lignes = debut + [rng.choice(MOTS_AU_HASARD) for _ in range(lignes_par_run)]
        entrees.append("\n".join(lignes) + "\n")
    return fichiers, entrees
