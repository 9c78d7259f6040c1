// boutique-verif reads and never changes: its seam refuses every call that would change
// something, and a whole check makes no such call.
#include "verif/verification.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/core_logic/responsable.hpp"
#include "support/outils.hpp"
#include "support/systeme_simule.hpp"

namespace {

TEST(Verification, TheReadOnlySeamFailsEveryCallThatChangesSomethingWithoutMakingIt) {
  SystemeSimule simule;
  const SystemeFichiers lecture = lectureSeule(simule.systeme());
  const auto refuse = [](int resultat) { return resultat == -1 && errno == EROFS; };
  EXPECT_TRUE(refuse(lecture.ouvrir("f", O_WRONLY | O_CREAT, 0600)));
  EXPECT_TRUE(refuse(lecture.ouvrir("f", O_RDWR, 0)));
  EXPECT_TRUE(refuse(lecture.ouvrir("d", O_RDWR | O_TMPFILE, 0600)));
  EXPECT_TRUE(refuse(static_cast<int>(lecture.ecrire(1, "x", 1))));
  EXPECT_TRUE(refuse(lecture.synchroniser(3)));
  EXPECT_TRUE(refuse(lecture.changerMode(3, 0600)));
  EXPECT_TRUE(refuse(lecture.changerProprietaire(3, 0, 0)));
  EXPECT_TRUE(refuse(lecture.renommer("a", "b")));
  EXPECT_TRUE(refuse(lecture.renommerSansRemplacer("a", "b")));
  EXPECT_TRUE(refuse(lecture.lier("a", "b")));
  EXPECT_TRUE(refuse(lecture.supprimer("a")));
  EXPECT_TRUE(refuse(lecture.creerDossier("a", 0700)));
  EXPECT_TRUE(refuse(lecture.supprimerDossier("a")));
  EXPECT_TRUE(refuse(lecture.verrouiller(3, 0)));
  EXPECT_TRUE(simule.appels().empty());
}

// A file is read without moving its access time where the user may ask so, and read all the
// same where only its owner may (EPERM).
TEST(Verification, TheReadOnlySeamOpensAFileWithoutItsAccessTimeWhereThatIsAllowed) {
  DossierTemporaire dossier("boutique-lecture-seule");
  ASSERT_TRUE(dossier.cree());
  deposerFichier(dossier.sous("donnee/client.txt"), "1 5 0\n");
  SystemeSimule simule;
  simule.echouer(Appel::Ouvrir, dossier.sous("donnee/client.txt"), EPERM);
  const SystemeFichiers lecture = lectureSeule(simule.systeme());
  const int descripteur = lecture.ouvrir(dossier.sous("donnee/client.txt").c_str(), O_RDONLY, 0);
  ASSERT_GE(descripteur, 0);
  lecture.fermer(descripteur);
  const auto ouvertures = simule.appelsDe(Appel::Ouvrir);
  ASSERT_EQ(ouvertures.size(), 2U);
  EXPECT_EQ(ouvertures[0].argument & O_NOATIME, O_NOATIME);
  EXPECT_EQ(ouvertures[1].argument & O_NOATIME, 0);
}

// A whole check of a shop, sound or damaged, calls nothing that could change it.
TEST(Verification, AWholeCheckMakesNoCallThatChangesAnything) {
  DossierTemporaire dossier("boutique-verif");
  ASSERT_TRUE(dossier.cree());
  deposerFichier(dossier.sous("donnee/articles.txt"), "1 1 1 1\n2 2,5 1 1\n");
  deposerFichier(dossier.sous("donnee/client.txt"), "1 5 0\n1 -2 3\n");
  deposerFichier(dossier.sous("donnee/mdp.txt"), "erxwltxh");
  SystemeSimule simule;
  const std::string racine = dossier.sous("");
  const char* const arguments[] = {"boutique-verif", racine.c_str()};
  capturerSortie();
  EXPECT_EQ(verifierBoutique(2, arguments, simule.systeme()), kStatutProblemes);
  const std::string rapport = sortieCapturee();
  EXPECT_NE(rapport.find("2 problèmes, 4 avertissements."), std::string::npos) << rapport;
  const std::set<Appel> lectures = {
      Appel::EtatLien, Appel::Etat,        Appel::LireLien,        Appel::Acceder, Appel::Ouvrir,
      Appel::Lire,     Appel::Positionner, Appel::EtatDescripteur, Appel::Fermer};
  for (const AppelVu& vu : simule.appels()) {
    EXPECT_TRUE(lectures.contains(vu.appel)) << nomAppel(vu.appel) << " " << vu.chemin;
    if (vu.appel == Appel::Ouvrir) {
      EXPECT_EQ(vu.argument & (O_WRONLY | O_RDWR | O_CREAT), 0) << vu.chemin;
    }
  }
  EXPECT_TRUE(simule.toutFerme());
}

// The lines of `rapport` about the file `nom` of the shop ("donnee/mdp.txt"), in order.
std::vector<std::string> lignesSur(const std::string& rapport, const std::string& nom) {
  std::vector<std::string> lignes;
  for (std::size_t debut = 0; debut < rapport.size();) {
    const std::size_t fin = rapport.find('\n', debut);
    const std::string ligne = rapport.substr(debut, fin - debut);
    if (const std::size_t ici = ligne.find(nom);
        ici != std::string::npos && ligne.compare(ici + nom.size(), 1, ":") == 0) {
      lignes.push_back(ligne.substr(ici));
    }
    debut = fin == std::string::npos ? rapport.size() : fin + 1;
  }
  return lignes;
}

// A shop of the tests, checked: the report and the status.
struct Verdict {
  int statut = 0;
  std::string rapport;
};
Verdict verifier(const DossierTemporaire& dossier, const SystemeFichiers& systeme) {
  const std::string racine = dossier.sous("");
  const char* const arguments[] = {"boutique-verif", racine.c_str()};
  capturerSortie();
  Verdict verdict;
  verdict.statut = verifierBoutique(2, arguments, systeme);
  verdict.rapport = sortieCapturee();
  return verdict;
}

const std::string kArticles = "1 1 1 1\n";

// Makes at `chemin` a pipe, the null device or a socket, as `type` says; false with errno set
// when it cannot be made here (a device needs root, in a container that allows it).
bool creerNoeud(const std::string& chemin, mode_t type) {
  if (type != S_IFSOCK) {
    return mknod(chemin.c_str(), type | 0600, type == S_IFCHR ? makedev(1, 3) : 0) == 0;
  }
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  if (chemin.size() >= sizeof adresse.sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  chemin.copy(adresse.sun_path, chemin.size());
  const int prise = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool fait =
      prise >= 0 && bind(prise, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0;
  const int raison = errno;
  if (prise >= 0) {
    close(prise);
  }
  errno = raison;
  return fait;
}
const std::string kClients = "1 5.00 0\n2 x 0\n3 1.00 0\n";

// Only an open that cannot change anything goes through: a flag that could write, create, cut
// or append is refused, and O_TMPFILE, which holds the bits of O_DIRECTORY, does not refuse a
// folder opened to be read.
TEST(Verification, TheReadOnlySeamOpensForReadingAlone) {
  DossierTemporaire dossier("boutique-lecture-seule");
  ASSERT_TRUE(dossier.cree());
  deposerFichier(dossier.sous("donnee/client.txt"), "1 5 0\n");
  SystemeSimule simule;
  const SystemeFichiers lecture = lectureSeule(simule.systeme());
  const std::string fichier = dossier.sous("donnee/client.txt");
  const std::string dossierDonnees = dossier.sous("donnee");
  const struct {
    const char* nom;
    const std::string& chemin;
    int drapeaux;
    bool permis;
  } cas[] = {
      {"O_RDONLY|O_TRUNC", fichier, O_RDONLY | O_TRUNC, false},
      {"O_RDONLY|O_APPEND", fichier, O_RDONLY | O_APPEND, false},
      {"O_RDONLY|O_CREAT", fichier, O_RDONLY | O_CREAT, false},
      {"O_WRONLY", fichier, O_WRONLY, false},
      {"O_RDWR", fichier, O_RDWR, false},
      {"O_WRONLY|O_TMPFILE", dossierDonnees, O_WRONLY | O_TMPFILE, false},
      {"O_RDONLY", fichier, O_RDONLY, true},
      {"O_RDONLY|O_NOFOLLOW", fichier, O_RDONLY | O_NOFOLLOW, true},
      {"O_RDONLY|O_DIRECTORY", dossierDonnees, O_RDONLY | O_DIRECTORY, true},
  };
  for (const auto& c : cas) {
    errno = 0;
    const int descripteur = lecture.ouvrir(c.chemin.c_str(), c.drapeaux, 0600);
    const int raison = errno;
    // Whether the open reached the file system: its last call is this open.
    const bool fait = !simule.appels().empty() && simule.appels().back().appel == Appel::Ouvrir &&
                      simule.appels().back().argument == (c.drapeaux | O_NOATIME);
    EXPECT_EQ(fait, c.permis) << c.nom;
    if (c.permis) {
      EXPECT_GE(descripteur, 0) << c.nom;
    } else {
      EXPECT_EQ(descripteur, -1) << c.nom;
      EXPECT_EQ(raison, EROFS) << c.nom;
    }
    if (descripteur >= 0) {
      lecture.fermer(descripteur);
    }
  }
  EXPECT_TRUE(simule.toutFerme());
}

// What a quote shows as it is and what it escapes, byte by byte.
TEST(Verification, AQuotedTextShowsAsItselfOnlyWhatShows) {
  const struct {
    std::string_view octets;
    std::string_view montre;
  } cas[] = {
      {"x 1.00 0", "x 1.00 0"},
      {"\t\r", "\\t\\r"},
      {std::string_view("\0\x01\x1F\x7F", 4), "\\x00\\x01\\x1F\\x7F"},
      {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      // The first and last of each length, well-formed.
      {"\xC2\xA1 \xDF\xBF \xE0\xA0\x80 \xEF\xBF\xBD \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",
       "\xC2\xA1 \xDF\xBF \xE0\xA0\x80 \xEF\xBF\xBD \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF"},
      // Overlong forms, a surrogate, past U+10FFFF, leads that start nothing.
      {"\xC0\xAF", "\\xC0\\xAF"},
      {"\xC1\xBF", "\\xC1\\xBF"},
      {"\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
      {"\xE0\x9F\xBF", "\\xE0\\x9F\\xBF"},
      {"\xF0\x8F\xBF\xBF", "\\xF0\\x8F\\xBF\\xBF"},
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"\xF5\x80\x80\x80", "\\xF5\\x80\\x80\\x80"},
      {"\xFF", "\\xFF"},
      // A sequence cut short, or broken, shows its bytes; what follows shows as it is.
      {"\xC3", "\\xC3"},
      {"\xE2\x82 1", "\\xE2\\x82 1"},
      {"\x80\xC3\xA9", "\\x80\xC3\xA9"},
      // Characters that show nothing, or a blank boutique takes for no blank.
      {"\xC2\x85", "\\xC2\\x85"},
      {"\xC2\xA0", "\\xC2\\xA0"},
      {"\xC2\xAD", "\\xC2\\xAD"},
      {"\xE2\x80\x8B", "\\xE2\\x80\\x8B"},
      {"\xE2\x80\xAE", "\\xE2\\x80\\xAE"},
      {"\xE3\x80\x80", "\\xE3\\x80\\x80"},
      {"\xEF\xBB\xBF"
       "1",
       "\\xEF\\xBB\\xBF1"},
      {"\xF3\xA0\x80\x81", "\\xF3\\xA0\\x80\\x81"},
      // Their neighbours show.
      {"\xC2\xA1\xE2\x80\x90\xEF\xBB\xBE", "\xC2\xA1\xE2\x80\x90\xEF\xBB\xBE"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(texteImprimable(c.octets), c.montre) << texteImprimable(c.octets);
  }
}

// A read of the client table that fails, at the load, at the copy of what follows its loaded
// records or at the reading of its lines (its open again included), is what boutique meets at
// its load or at the copy: the table shown as far as it was read, every save refused for good.
TEST(Verification, AReadThatFailsIsReportedAsBoutiqueMeetsIt) {
  const char* const kAucun =
      "donnee/client.txt: un fichier ; boutique en charge aucun client, puis la lecture échoue.";
  const char* const kUn =
      "donnee/client.txt: un fichier ; boutique en charge 1 client, puis la lecture échoue.";
  const struct {
    Appel appel;
    int rang;  // of the call on the file that fails
    const char* note;
  } cas[] = {
      {Appel::Lire, 1, kAucun},  // the load's read
      {Appel::Lire, 2, kUn},     // the copy of the rest's
      {Appel::Lire, 3, kUn},     // the reading of the lines'
      {Appel::Ouvrir, 2, kUn},   // the second open, for the lines
  };
  for (const auto& c : cas) {
    DossierTemporaire dossier("boutique-verif");
    ASSERT_TRUE(dossier.cree());
    deposerFichier(dossier.sous("donnee/articles.txt"), kArticles);
    deposerFichier(dossier.sous("donnee/client.txt"), kClients);
    deposerFichier(dossier.sous("donnee/mdp.txt"), "erxwltxh 3");
    std::filesystem::permissions(
        dossier.sous("donnee/mdp.txt"),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    SystemeSimule simule;
    simule.echouer(c.appel, dossier.sous("donnee/client.txt"), EIO, c.rang);
    const Verdict verdict = verifier(dossier, simule.systeme());
    EXPECT_EQ(verdict.statut, kStatutProblemes) << nomAppel(c.appel) << c.rang;
    const std::vector<std::string> attendues = {
        c.note,
        "donnee/client.txt: erreur : boutique ne peut pas le lire en entier (Input/output error) "
        ": une session n'en montre que ce qui précède, et ne l'enregistre jamais."};
    EXPECT_EQ(lignesSur(verdict.rapport, "donnee/client.txt"), attendues) << c.rang << "\n"
                                                                          << verdict.rapport;
    EXPECT_TRUE(simule.toutFerme()) << c.rang;
  }
}

// The password file's verdict is the login's: the password that decodageMDP accepts is the one
// the report says a login can accept, and a file no login accepts is refused by both, for the
// reason said; a password stored as it is typed is warned of.
TEST(Verification, ThePasswordFileIsJudgedAsTheLoginJudgesIt) {
  const std::string kAccepte =
      "donnee/mdp.txt: un fichier ; la connexion peut accepter le mot de "
      "passe qu'il cache.";
  const std::string kEnClair =
      " ne change rien au mot : le fichier montre le mot de passe tel qu'il se tape ; changez-le "
      "(11 : Modifier le mot de passe), avec des lettres et un décalage de 1 à 25.";
  const std::string kRefuse = " : toute connexion du responsable est refusée.";
  const struct {
    std::string contenu;
    std::string tape;  // what a login would type
    std::vector<std::string> lignes;
  } cas[] = {
      {"erxwltxh 3", "boutique", {kAccepte}},
      {"boutique 0",
       "boutique",
       {kAccepte, "donnee/mdp.txt: avertissement : le décalage 0" + kEnClair}},
      {"boutique 26",
       "boutique",
       {kAccepte, "donnee/mdp.txt: avertissement : le décalage 26" + kEnClair}},
      {"1234 3", "1234", {kAccepte, "donnee/mdp.txt: avertissement : le décalage 3" + kEnClair}},
      {"ylrqfnrb -3",
       "boutique",
       {kAccepte,
        "donnee/mdp.txt: avertissement : le décalage -3 est négatif : boutique n'en "
        "écrit jamais, mais la connexion l'accepte."}},
      {"antshptd -1",
       "boutique",
       {kAccepte,
        "donnee/mdp.txt: avertissement : le décalage -1 est négatif : boutique n'en "
        "écrit jamais, mais la connexion l'accepte."}},
      {"erxwltxh",
       "boutique",
       {"donnee/mdp.txt: erreur : pas de décalage (un nombre entier) après le mot" + kRefuse}},
      {" \n\t", "boutique", {"donnee/mdp.txt: erreur : il ne contient aucun mot" + kRefuse}},
      {"erxwltxherxwltxherxwl 3",
       "boutique",
       {"donnee/mdp.txt: erreur : son mot a plus de 20 octets, plus qu'aucun mot de passe" +
        kRefuse}},
      {std::string("erx\0wltxh 3", 11),
       "boutique",
       {"donnee/mdp.txt: erreur : son mot contient un octet nul, qu'aucune saisie ne reproduit" +
        kRefuse}},
  };
  for (const auto& c : cas) {
    DossierTemporaire dossier("boutique-verif");
    ASSERT_TRUE(dossier.cree());
    deposerFichier(dossier.sous("donnee/articles.txt"), kArticles);
    deposerFichier(dossier.sous("donnee/client.txt"), "1 5.00 0\n");
    deposerFichier(dossier.sous("donnee/mdp.txt"), c.contenu);
    std::filesystem::permissions(
        dossier.sous("donnee/mdp.txt"),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const Verdict verdict = verifier(dossier, systemeReel());
    EXPECT_EQ(lignesSur(verdict.rapport, "donnee/mdp.txt"), c.lignes) << verdict.rapport;
    std::string tape = c.tape;
    const bool accepte = decodageMDP(tape, dossier.stockage(systemeReel())) == 0;
    EXPECT_EQ(accepte, c.lignes.front() == kAccepte) << c.contenu;
  }
}

// A password file whose read fails after its open: the login reads no word from it, and refuses
// every password; the report says why.
TEST(Verification, APasswordFileThatCannotBeReadIsSaidSo) {
  DossierTemporaire dossier("boutique-verif");
  ASSERT_TRUE(dossier.cree());
  deposerFichier(dossier.sous("donnee/articles.txt"), kArticles);
  deposerFichier(dossier.sous("donnee/client.txt"), "1 5.00 0\n");
  deposerFichier(dossier.sous("donnee/mdp.txt"), "erxwltxh 3");
  std::filesystem::permissions(
      dossier.sous("donnee/mdp.txt"),
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  SystemeSimule simule;
  simule.echouer(Appel::Lire, dossier.sous("donnee/mdp.txt"), EIO, 0);
  const Verdict verdict = verifier(dossier, simule.systeme());
  EXPECT_EQ(verdict.statut, kStatutProblemes);
  const std::vector<std::string> attendues = {
      "donnee/mdp.txt: erreur : sa lecture échoue (Input/output error) : toute connexion du "
      "responsable est refusée."};
  EXPECT_EQ(lignesSur(verdict.rapport, "donnee/mdp.txt"), attendues) << verdict.rapport;
  std::string tape = "boutique";
  EXPECT_EQ(decodageMDP(tape, dossier.stockage(simule.systeme())), -2);
}

// What is no file in a file's place is said as boutique meets it: a pipe is never opened, its
// open would wait for a writer as boutique's does, nor a device, which may act when opened or
// never end; a socket is, as boutique opens it, and fails at once. (Were a pipe or a device
// opened, the double fails the open rather than let the test wait.)
TEST(Verification, WhatIsNoFileIsSaidAsBoutiqueMeetsIt) {
  const std::string kClientTube =
      "donnee/client.txt: erreur : un tube : au démarrage de chaque session, boutique attend "
      "qu'un autre programme y écrive, et charge ce qu'il y lit.";
  const std::string kMdpTube =
      "donnee/mdp.txt: erreur : un tube : à la connexion du responsable, une fois le mot de passe "
      "tapé, boutique attend qu'un autre programme y écrive, et compare le mot de passe à ce "
      "qu'il y lit.";
  const std::string kClientPeripherique =
      "donnee/client.txt: erreur : un périphérique, pas un fichier : boutique n'en garde rien et "
      "ne le remplace jamais.";
  const std::string kMdpPeripherique =
      "donnee/mdp.txt: erreur : un périphérique, pas un fichier : boutique y lit le mot de passe "
      "à chaque connexion du responsable, et peut y attendre ; boutique-verif ne l'ouvre pas.";
  const std::string kClientPrise =
      "donnee/client.txt: erreur : une prise (socket) ; boutique ne peut pas le lire : une "
      "session le montre vide, et ne l'enregistre jamais (« fopen: No such device or address »).";
  const std::string kMdpPrise =
      "donnee/mdp.txt: erreur : une prise (socket) ; illisible (No such device or address) : "
      "toute connexion du responsable est refusée (« Problème ouverture fichier ! »).";
  const struct {
    const char* nom;
    mode_t type;
    bool ouvert;  // boutique-verif opens it, as boutique does
    const std::string& client;
    const std::string& mdp;
  } cas[] = {
      {"a pipe", S_IFIFO, false, kClientTube, kMdpTube},
      {"a device", S_IFCHR, false, kClientPeripherique, kMdpPeripherique},
      {"a socket", S_IFSOCK, true, kClientPrise, kMdpPrise},
  };
  for (const auto& c : cas) {
    DossierTemporaire dossier("boutique-verif");
    ASSERT_TRUE(dossier.cree());
    deposerFichier(dossier.sous("donnee/articles.txt"), kArticles);
    for (const char* nom : {"donnee/client.txt", "donnee/mdp.txt"}) {
      if (!creerNoeud(dossier.sous(nom), c.type)) {
        GTEST_SKIP() << c.nom << " cannot be made here: " << std::strerror(errno);
      }
    }
    SystemeSimule simule;
    if (!c.ouvert) {
      simule.echouer(Appel::Ouvrir, dossier.sous("donnee/client.txt"), ENXIO, 0);
      simule.echouer(Appel::Ouvrir, dossier.sous("donnee/mdp.txt"), ENXIO, 0);
    }
    const Verdict verdict = verifier(dossier, simule.systeme());
    EXPECT_EQ(verdict.statut, kStatutProblemes) << c.nom;
    std::set<std::string> ouverts;
    for (const AppelVu& vu : simule.appelsDe(Appel::Ouvrir)) {
      ouverts.insert(vu.chemin);
    }
    const std::set<std::string> attendus =
        c.ouvert ? std::set<std::string>{dossier.sous("donnee/articles.txt"),
                                         dossier.sous("donnee/client.txt"),
                                         dossier.sous("donnee/mdp.txt")}
                 : std::set<std::string>{dossier.sous("donnee/articles.txt")};
    EXPECT_EQ(ouverts, attendus) << c.nom;
    const std::vector<std::string> client = lignesSur(verdict.rapport, "donnee/client.txt");
    const std::vector<std::string> mdp = lignesSur(verdict.rapport, "donnee/mdp.txt");
    ASSERT_FALSE(client.empty() || mdp.empty()) << c.nom << "\n" << verdict.rapport;
    EXPECT_EQ(client.front(), c.client) << c.nom;
    EXPECT_EQ(mdp.front(), c.mdp) << c.nom;
    EXPECT_TRUE(simule.toutFerme()) << c.nom;
  }
}

// A data folder that cannot be reached (here a link to itself) is no absent one: each file says
// what boutique meets when it opens it, as it says for a folder it may not enter.
TEST(Verification, ADataFolderThatCannotBeReachedIsNoAbsentOne) {
  DossierTemporaire dossier("boutique-verif");
  ASSERT_TRUE(dossier.cree());
  std::filesystem::remove(dossier.sous("donnee"));
  std::filesystem::create_symlink("donnee", dossier.sous("donnee"));
  const Verdict verdict = verifier(dossier, systemeReel());
  EXPECT_EQ(verdict.statut, kStatutProblemes);
  EXPECT_EQ(verdict.rapport.find("absent"), std::string::npos) << verdict.rapport;
  const std::string boucle = "Too many levels of symbolic links";
  for (const char* nom : {"donnee/articles.txt", "donnee/client.txt", "donnee/mdp.txt"}) {
    const std::vector<std::string> lignes = lignesSur(verdict.rapport, nom);
    ASSERT_EQ(lignes.size(), 1U) << nom << "\n" << verdict.rapport;
    EXPECT_NE(lignes.front().find(boucle), std::string::npos) << lignes.front();
  }
}

}  // namespace
