"""What the end-to-end scripts share: a fresh folder holding a donnee/ with the given files."""

import os
import tempfile


def creer(fichiers, prefixe):
    """A new temporary folder named after `prefixe`, with donnee/ holding `fichiers` (name to
    text); returns its path."""
    travail = tempfile.mkdtemp(prefix=prefixe)
    os.mkdir(os.path.join(travail, "donnee"))
    for nom, contenu in fichiers.items():
        with open(os.path.join(travail, "donnee", nom), "w", encoding="utf-8") as f:
            f.write(contenu)
    return travail
