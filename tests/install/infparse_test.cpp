// The INF parser: its byte rules as one table of small INF texts and the
// lookups they answer, the compacted image, the search for the file, and
// input that is bad or too long.
#include <string>
#include <vector>

#include "install_pc.h"

namespace fendral::test {
namespace {

// One lookup of a case: a dotted name (INFLOOKUP), a field of the n-th line
// of a section (INFPARSEFIELD), or a section's line count (INFLINECOUNT).
struct Lookup {
  // The kind decides which fields count. kDotted ignores nLine and nField, and kCount compares
  // only nFound.
  enum Kind { kDotted, kField, kCount } kind;
  const char *name;  // dotted name, or the section
  int nLine = 0;     // kField: which line of the section
  int nField = 0;    // kField: which field
  int nFound = 1;    // the result (kCount: the count)
  const char *value = "";
};

Lookup Dotted(const char *name, const char *value) { return {Lookup::kDotted, name, 0, 0, 1, value}; }
// A failed lookup must return 0 and also leave an empty string in the output buffer. Field and
// NoField differ in the same way.
Lookup Missing(const char *name) { return {Lookup::kDotted, name, 0, 0, 0, ""}; }
Lookup Field(const char *section, int nLine, int nField, const char *value) {
  return {Lookup::kField, section, nLine, nField, 1, value};
}
Lookup NoField(const char *section, int nLine, int nField) { return {Lookup::kField, section, nLine, nField, 0, ""}; }
Lookup Count(const char *section, int n) { return {Lookup::kCount, section, 0, 0, n, ""}; }

// One INF text with the lookups made on it; why is shown with any failure through SCOPED_TRACE.
struct Case {
  const char *why;
  std::string inf;
  std::vector<Lookup> lookups;
};

// Section s0 holds k=0 and so on up to s299 with k=299, so a lookup that lands in the wrong
// section gives a wrong number.
std::string ManySections() {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "[s" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
  return text;
}

const std::vector<Case> &Cases() {
  // Field 0 is the key and the values count from 1, so "key=..." has a field 0 while "a,b=c" has
  // none: its comma comes before the equal sign, which then only separates fields. INFLOOKUP
  // returns the whole value with the quotes of a list kept, whereas INFPARSEFIELD takes one field
  // and drops its quotes. The text with a NUL inside needs its length of 17, the 16 bytes written
  // plus the literal's own terminator, or the string would end at the first NUL.
  static const std::vector<Case> cases = {
      {"blanks inside a header's brackets; quoted path; names in any case",
       "[ d a t a ]\r\ndefdir = \"C:\\MY APP\"\r\n",
       {Dotted("data.defdir", "C:\\MY APP"), Dotted("DATA.DefDir", "C:\\MY APP")}},
      {"a semicolon starts a comment between quotes too",
       "[a]\nk=\"x;y\"\nj=\"p ; q\" r\n",
       {Dotted("a.k", "x"), Dotted("a.j", "p")}},
      {"a disks line keeps its quotes; its fields lose them",
       "[disks]\n1 = . , \"Disk 1 of 2\"\n",
       {Dotted("disks.1", ".,\"Disk 1 of 2\""), Field("disks", 0, 1, "."), Field("disks", 0, 2, "Disk 1 of 2"),
        Field("disks", 0, 0, "1")}},
      {"a comma before an equal sign: three fields, no key",
       "[s]\na,b=c\n",
       {Field("s", 0, 1, "a"), Field("s", 0, 2, "b"), Field("s", 0, 3, "c"), NoField("s", 0, 0), NoField("s", 0, 4)}},
      {"a quoted equal sign in a value",
       "[s]\nkey=\"x=y\",z\n",
       {Field("s", 0, 0, "key"), Field("s", 0, 1, "x=y"), Field("s", 0, 2, "z"), Dotted("s.key", "\"x=y\",z")}},
      {"a header right after a header: the first section is empty",
       "[a]\n[b]\nk=v\n",
       {Count("a", 0), Missing("a.k"), Dotted("b.k", "v")}},
      {"comment lines inside a section are not lines",
       "[s]\nx=1\n; note\n   ; indented note\ny=2\n[t]\n",
       {Count("s", 2), Dotted("s.y", "2"), Count("t", 0)}},
      {"empty values", "[s]\nk=\nq=\"\"\n", {Dotted("s.k", ""), Dotted("s.q", ""), Missing("s.z")}},
      {"a key must be followed by =", "[s]\nkey2=2\nkey=1\n", {Dotted("s.key", "1"), Missing("s.ke")}},
      {"dotted names without a section", "[s]\nk=v\n[]\nk=w\n", {Missing("sk"), Missing(".k"), Missing("")}},
      {"the section is the text before the last dot",
       "[needed.space]\nminspace=120000\n",
       {Dotted("needed.space.minspace", "120000")}},
      {"unquoted blanks vanish everywhere",
       "[s]\n  k = two  words \t\nf = a , \" b c \" , d\n",
       {Dotted("s.k", "twowords"), Field("s", 1, 2, " b c"), Field("s", 1, 3, "d")}},
      {"empty fields", "[s]\na,,b,\n", {Field("s", 0, 2, ""), Field("s", 0, 3, "b"), Field("s", 0, 4, "")}},
      {"lines before the first header are never found", "k=v\n[s]\nj=w\n", {Missing(".k"), Dotted("s.j", "w")}},
      {"blank and comment lines first", ";c\n\n  \r\n[s]\nk=v\n", {Dotted("s.k", "v"), Count("s", 1)}},
      {"LF-only line ends and many sections",
       ManySections(),
       {Dotted("s0.k", "0"), Dotted("s299.k", "299"), Count("s150", 1)}},
      {"the last line without a line end keeps its last character",
       "[s]\nk=abc",
       {Dotted("s.k", "abc"), Count("s", 1)}},
      {"a closing end-of-file mark is not a line", "[s]\nk=v\r\n\x1A", {Count("s", 1), Dotted("s.k", "v")}},
      {"an unbalanced quote ends with its line",
       "[s]\nk=\"abc def\nj = d e\n",
       {Dotted("s.k", "abc def"), Dotted("s.j", "de")}},
      {"a header without ]", "[s\nk=v\n[t]\nk=w\n", {Missing("s.k"), Count("s", 0), Dotted("t.k", "w")}},
      {"text after ] is ignored; the fold leaves - . and digits",
       "[S-1.X] trailing\nK=v\n",
       {Dotted("s-1.x.k", "v"), Missing("s-1.y.k")}},
      {"an empty file", "", {Missing("s.k"), Count("s", 0)}},
      {"NUL and end-of-file bytes inside the text",
       std::string("[s]\nk=a\0b\n\x1A\nj=c\n", 17),
       {Dotted("s.k", "a"), Count("s", 4), Dotted("s.j", "c")}},
  };
  return cases;
}

class InfParseTest : public InstallPcTest {};

TEST_F(InfParseTest, RulesAsATableOfTexts) {
  for (const Case &c : Cases()) {
    SCOPED_TRACE(c.why);
    PINF pinf = LoadInf(c.inf);
    ASSERT_NE(pinf, nullptr);
    // INFLOOKUP takes no image, and the section calls below pass nullptr, so all of them read the
    // default image.
    INFSETDEFAULT(pinf);
    for (const Lookup &l : c.lookups) {
      // Filled beforehand so that a failed lookup that left the buffer alone would be noticed.
      char szOut[128] = "garbage";
      if (l.kind == Lookup::kDotted) {
        // INFLOOKUP gets a writable copy of the name, and the last check of this branch makes sure
        // it comes back unchanged.
        char szName[128];
        lstrcpy(szName, l.name);
        EXPECT_EQ(INFLOOKUP(szName, szOut, sizeof szOut), l.nFound) << l.name;
        EXPECT_STREQ(szOut, l.value) << l.name;
        EXPECT_STREQ(szName, l.name) << "the dotted name is left as it was";
      } else if (l.kind == Lookup::kField) {
        LPSTR lpszLine = INFFINDSECTION(nullptr, l.name);
        // INFFINDSECTION gives the section's first line, so line n takes n steps. The pointer is
        // tested before any field is read from it.
        for (int i = 0; i < l.nLine; ++i) lpszLine = INFNEXTLINE(lpszLine);
        ASSERT_NE(lpszLine, nullptr) << l.name << " line " << l.nLine;
        EXPECT_EQ(INFPARSEFIELD(lpszLine, l.nField, szOut, sizeof szOut), l.nFound) << l.name << " field " << l.nField;
        EXPECT_STREQ(szOut, l.value) << l.name << " field " << l.nField;
      } else {
        // For a section that is not there, the result of INFFINDSECTION goes straight to
        // INFLINECOUNT, which must then give 0.
        EXPECT_EQ(INFLINECOUNT(INFFINDSECTION(nullptr, l.name)), l.nFound) << l.name;
      }
    }
    INFCLOSE(pinf);
    // Closing the default image clears the default, so the next text starts with none.
    EXPECT_EQ(pinfDefault, nullptr);
  }
}

TEST_F(InfParseTest, ImageIsCompactedWithItsNulLayout) {
  PINF pinf = LoadInf("; c\n[a]\r\nk = v ; x\n[b]\nx\n");
  ASSERT_NE(pinf, nullptr);
  // Built with the stored length because the image is full of NULs, and a plain C string would end
  // at the first byte.
  std::string image(pinf->lpImage, pinf->cbImage);
  // One NUL ends each line and a second one stands before the next header, so "k=v" is followed by
  // two. The image opens with two NULs and closes with three and a 0x1A byte. Comments and
  // unquoted blanks are gone, which leaves 20 bytes.
  EXPECT_EQ(image, std::string("\0\0[a]\0k=v\0\0[b]\0x\0\0\0\x1A", 20));
  EXPECT_EQ(pinfDefault, pinf);
  // A second image does not take the default's place.
  PINF pinfSecond = LoadInf("[c]\nk=v\n");
  EXPECT_EQ(pinfDefault, pinf);
  // INFSETDEFAULT returns the default it replaces, here the first image.
  EXPECT_EQ(INFSETDEFAULT(pinfSecond), pinf);
  INFCLOSE(pinfSecond);
  INFCLOSE(pinf);
}

TEST_F(InfParseTest, OutputsAreCutToTheCallersBuffer) {
  std::string longValue(5000, 'v');
  PINF pinf = LoadInf("[s]\nk=" + longValue + "\nf=" + longValue + "," + longValue + "\n");
  ASSERT_NE(pinf, nullptr);
  // Ten bytes hold nine characters and the terminator. A value that is cut still counts as found,
  // so the calls below return 1.
  char szOut[10];
  char szGuard[8] = "guard";
  char szName[] = "s.k";
  EXPECT_EQ(INFLOOKUP(szName, szOut, sizeof szOut), 1);
  EXPECT_STREQ(szOut, "vvvvvvvvv");
  EXPECT_EQ(INFGETPROFILESTRING(nullptr, "s", "f", szOut, sizeof szOut), 1);
  EXPECT_STREQ(szOut, "vvvvvvvvv");
  // One step from "k" leads to the "f" line. Its field 2 lies behind a first field of 5000
  // characters, so passing over a field must not depend on the size of the output buffer.
  LPSTR lpszLine = INFNEXTLINE(INFFINDSECTION(nullptr, "s"));
  EXPECT_EQ(INFPARSEFIELD(lpszLine, 2, szOut, sizeof szOut), 1);
  EXPECT_STREQ(szOut, "vvvvvvvvv");
  EXPECT_STREQ(szGuard, "guard");
  INFCLOSE(pinf);
}

TEST_F(InfParseTest, LengthIsHeldToSixteenBits) {
  std::string text = "[s]\nk=v\n;";
  // The start of the text is 9 bytes and the end is 5, so INF_MAX_FILE - 14 filler characters
  // bring the file to exactly the limit. The filler belongs to a comment, which is why section s
  // still has one line.
  std::string atLimit = text + std::string(INF_MAX_FILE - 14, 'x') + "\n[e]\n";
  ASSERT_EQ(atLimit.size(), (size_t)INF_MAX_FILE);
  PINF pinf = LoadInf(atLimit);
  ASSERT_NE(pinf, nullptr);
  EXPECT_EQ(INFLINECOUNT(INFFINDSECTION(pinf, "s")), 1);
  INFCLOSE(pinf);
  // A longer file is no INF file the installer can hold: it is not loaded
  // rather than read from a length that wrapped around.
  EXPECT_EQ(LoadInf(atLimit + "x"), nullptr);
  // Held in sixteen bits, 200000 would become 200000 - 3 * 65536 = 3392, a length that looks
  // harmless.
  EXPECT_EQ(LoadInf(std::string(200000, '\n')), nullptr);
  // A load that fails must not leave a default behind.
  EXPECT_EQ(pinfDefault, nullptr);
}

TEST_F(InfParseTest, OpenSearchesTheSetupPathThenPath) {
  pc.Write("C:\\APP\\SYSTEM\\X.INF", "[where]\nk=system\n");
  pc.Write("C:\\WINDOWS\\X.INF", "[where]\nk=path\n");
  pc.Write("C:\\APP\\Y.INF", "[where]\nk=setup\n");
  pc.Write("C:\\WINDOWS\\Y.INF", "[where]\nk=path\n");
  char szOut[16];
  struct Search {
    // Each file stands in two places with a different value for k, so the value tells which copy
    // was opened. X.INF is not in C:\APP itself, only in its SYSTEM directory, and that copy still
    // wins over the one in C:\WINDOWS. With an empty setup path only the search along the path is
    // left.
    const char *setup, *name, *found;
  } searches[] = {{"", "X.INF", "path"}, {"C:\\APP", "X.INF", "system"}, {"C:\\APP", "Y.INF", "setup"}};
  for (const Search &c : searches) {
    // INFOPEN takes the setup directory from this global, so it has to be set before the call.
    lstrcpy(szSetupPath, c.setup);
    PINF pinf = INFOPEN(c.name);
    ASSERT_NE(pinf, nullptr) << c.setup;
    EXPECT_EQ(INFGETPROFILESTRING(pinf, "where", "k", szOut, sizeof szOut), 1);
    EXPECT_STREQ(szOut, c.found) << c.setup << c.name;
    INFCLOSE(pinf);
  }
  EXPECT_EQ(INFOPEN("NONE.INF"), nullptr);
  EXPECT_EQ(INFOPEN(nullptr), nullptr);  // no dravix.inf anywhere
  // A file handle of -1, as a failed open gives, yields no image.
  EXPECT_EQ(infLoadFile(-1), nullptr);
}

}  // namespace
}  // namespace fendral::test
