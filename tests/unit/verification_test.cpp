// boutique-verif reads and never changes: its seam refuses every call that would change
// something, and a whole check makes no such call.
#include "verif/verification.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <string_view>

#include "support/outils.hpp"
#include "support/systeme_simule.hpp"

namespace {

TEST(LectureSeule, EveryCallThatChangesSomethingFailsWithoutBeingMade) {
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
TEST(LectureSeule, AFileIsOpenedWithoutItsAccessTimeWhereThatIsAllowed) {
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
TEST(VerifierBoutique, AWholeCheckMakesNoCallThatChangesAnything) {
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

}  // namespace
