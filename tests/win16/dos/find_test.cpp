// _dos_findfirst / _dos_findnext: masks, attributes, order, dots, labels.
#include <filesystem>

#include "fixture.h"

namespace fendral::test {
namespace {

// Searches directories with _dos_findfirst and _dos_findnext and compares the names, in order,
// with what DOS would give. SetUp fills C:\S with names chosen to tell masks apart, and with one
// hidden, one system and one read-only file and a directory. A search lives in its find_t block,
// so tests copy blocks, interleave them and change the directory between two steps. Most tests use
// List, which runs a search to its end; those that look at errors or single steps call the two
// functions themselves.
class FindTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    // Written out of order, with FILE1.TXT before FILE.TXT, while searches are expected to give
    // them sorted.
    for (const char *name : {"A.TXT", "AB.TXT", "ABC.DOC", "B", "B.C", "README", "FILE1.TXT", "FILE.TXT"})
      pc.Write(std::string("C:\\S\\") + name, "x");
    pc.Write("C:\\S\\HIDDEN.TXT", "h", {.attrib = _A_HIDDEN});
    pc.Write("C:\\S\\SYSTEM.SYS", "s", {.attrib = _A_SYSTEM});
    pc.Write("C:\\S\\RDONLY.TXT", "r", {.attrib = _A_RDONLY | _A_ARCH});
    pc.MkDir("C:\\S\\SUB");
  }
};

// A mask and every name it should find, in the order of finding.
struct MaskCase {
  const char *mask;
  std::vector<std::string> names;
};

TEST_F(FindTest, MasksMatchAsDosMatchesThem) {
  // List asks for normal files, which leaves out HIDDEN.TXT, SYSTEM.SYS and SUB but not
  // RDONLY.TXT. In the mask *.? the question mark also matches an empty extension, so B and README
  // are found beside B.C.
  const MaskCase cases[] = {
      {"C:\\S\\*.*", {"A.TXT", "AB.TXT", "ABC.DOC", "B", "B.C", "FILE.TXT", "FILE1.TXT", "RDONLY.TXT", "README"}},
      {"C:\\S\\*", {"B", "README"}},  // no extension
      {"C:\\S\\*.TXT", {"A.TXT", "AB.TXT", "FILE.TXT", "FILE1.TXT", "RDONLY.TXT"}},
      {"C:\\S\\A?.TXT", {"A.TXT", "AB.TXT"}},  // ? also matches nothing at the end
      {"C:\\S\\FILE?.*", {"FILE.TXT", "FILE1.TXT"}},
      {"C:\\S\\A*X.DOC", {"ABC.DOC"}},  // what follows * is ignored
      {"C:\\S\\b.c", {"B.C"}},
      {"C:\\S\\*.?", {"B", "B.C", "README"}},
      {"C:\\S\\NONE.*", {}},
  };
  for (const auto &c : cases) EXPECT_EQ(List(c.mask), c.names) << c.mask;
}

TEST_F(FindTest, HiddenSystemAndDirectoriesOnlyWhenAskedFor) {
  EXPECT_EQ(List("C:\\S\\*.SYS"), std::vector<std::string>{});
  EXPECT_EQ(List("C:\\S\\*.SYS", _A_SYSTEM), std::vector<std::string>{"SYSTEM.SYS"});
  EXPECT_EQ(List("C:\\S\\H*.*", _A_HIDDEN), std::vector<std::string>{"HIDDEN.TXT"});
  // Asking for directories does not bring in system files: SYSTEM.SYS fits the mask too and is
  // left out.
  EXPECT_EQ(List("C:\\S\\S*.*", _A_SUBDIR), std::vector<std::string>{"SUB"});
  EXPECT_EQ(List("C:\\S\\SUB\\*.*", _A_SUBDIR), (std::vector<std::string>{".", ".."}));
  EXPECT_EQ(List("C:\\*.*", _A_SUBDIR), (std::vector<std::string>{"S", "WINDOWS"}));  // no dots in a root
  struct find_t found;
  ASSERT_EQ(_dos_findfirst("C:\\S\\RDONLY.TXT", _A_NORMAL, &found), 0u);
  // The block holds the file's own attributes, not those searched for.
  EXPECT_EQ(found.attrib, _A_RDONLY | _A_ARCH);
  EXPECT_EQ(found.size, 1u);
}

TEST_F(FindTest, ErrorsOfAFruitlessSearch) {
  struct find_t found;
  // The return value is the DOS error, while errno holds the run time's. A directory with no
  // match, a missing directory and a missing drive give three different DOS errors.
  EXPECT_EQ(_dos_findfirst("C:\\S\\*.XYZ", _A_NORMAL, &found), static_cast<unsigned>(DOSERR_NO_MORE_FILES));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(_dos_findfirst("C:\\NODIR\\*.*", _A_NORMAL, &found), static_cast<unsigned>(DOSERR_PATH_NOT_FOUND));
  EXPECT_EQ(_dos_findfirst("Q:\\*.*", _A_NORMAL, &found), static_cast<unsigned>(DOSERR_INVALID_DRIVE));
  ASSERT_EQ(_dos_findfirst("C:\\S\\B", _A_NORMAL, &found), 0u);
  EXPECT_EQ(_dos_findnext(&found), static_cast<unsigned>(DOSERR_NO_MORE_FILES));
  // A search that has ended stays ended, however often it is asked.
  EXPECT_EQ(_dos_findnext(&found), static_cast<unsigned>(DOSERR_NO_MORE_FILES));
}

TEST_F(FindTest, SearchesForOneNameKeepTheirOwnNameAndAttributes) {
  struct find_t hidden, shown, normal;
  // A hidden file that was not asked for looks the same as one that is not there.
  EXPECT_EQ(_dos_findfirst("C:\\S\\HIDDEN.TXT", _A_NORMAL, &shown), static_cast<unsigned>(DOSERR_NO_MORE_FILES));
  ASSERT_EQ(_dos_findfirst("C:\\S\\HIDDEN.TXT", _A_HIDDEN, &hidden), 0u);
  ASSERT_EQ(_dos_findfirst("C:\\S\\A.TXT", _A_NORMAL, &normal), 0u);
  EXPECT_STREQ(hidden.name, "HIDDEN.TXT");
  EXPECT_STREQ(normal.name, "A.TXT");
  // Copied before the search goes on, so the copy has to come to its end by itself.
  struct find_t copy = hidden;
  EXPECT_EQ(_dos_findnext(&hidden), static_cast<unsigned>(DOSERR_NO_MORE_FILES));
  EXPECT_EQ(_dos_findnext(&normal), static_cast<unsigned>(DOSERR_NO_MORE_FILES));
  EXPECT_EQ(_dos_findnext(&copy), static_cast<unsigned>(DOSERR_NO_MORE_FILES));
  // A search for a name with wildcards is not one for a single name.
  EXPECT_EQ(List("C:\\S\\A.TX?"), std::vector<std::string>{"A.TXT"});
}

TEST_F(FindTest, SearchesInterleaveAndACopiedBlockGoesOnByItself) {
  struct find_t first, second;
  ASSERT_EQ(_dos_findfirst("C:\\S\\A*.*", _A_NORMAL, &first), 0u);
  ASSERT_EQ(_dos_findfirst("C:\\S\\F*.*", _A_NORMAL, &second), 0u);
  // Taken while the search stands at A.TXT. Moving first on to AB.TXT does not move the copy,
  // which then finds AB.TXT as well.
  struct find_t copy = first;
  EXPECT_EQ(_dos_findnext(&first), 0u);
  EXPECT_STREQ(first.name, "AB.TXT");
  EXPECT_EQ(_dos_findnext(&second), 0u);
  EXPECT_STREQ(second.name, "FILE1.TXT");
  EXPECT_EQ(_dos_findnext(&copy), 0u);
  EXPECT_STREQ(copy.name, "AB.TXT");
}

TEST_F(FindTest, SeesChangesMadeOutsideBetweenSearches) {
  EXPECT_EQ(List("C:\\S\\NEW*.*"), std::vector<std::string>{});
  // The host's lower-case name shows in capitals in DOS. This change and those below are made on
  // the host, not through DOS calls, and the next search has to notice them.
  pc.Write("C:\\S\\new.txt", "n");
  EXPECT_EQ(List("C:\\S\\NEW*.*"), std::vector<std::string>{"NEW.TXT"});
  std::filesystem::rename(pc.Host("C:\\S\\new.txt"), pc.Host("C:\\S\\newer.txt"));
  EXPECT_EQ(List("C:\\S\\NEW*.*"), std::vector<std::string>{"NEWER.TXT"});
  pc.Write("C:\\S\\newer.txt", "longer now");
  struct find_t found;
  ASSERT_EQ(_dos_findfirst("C:\\S\\NEWER.TXT", _A_NORMAL, &found), 0u);
  // The length of the new text, not the 1 of the file as it was first written.
  EXPECT_EQ(found.size, 10u);
  std::filesystem::remove(pc.Host("C:\\S\\newer.txt"));
  EXPECT_EQ(List("C:\\S\\NEW*.*"), std::vector<std::string>{});
}

// A walk over A to E that changes the directory as it goes: after the entry
// named at, one DOS call with the directory's path in front of its names.
struct WalkChangeCase {
  const char *label;
  // The change is made as soon as this name is found, before the next one is asked for.
  const char *at;
  // Returns 0 on success. dir ends in a backslash, so a name can be put right after it.
  int (*change)(const std::string &dir);
  std::vector<std::string> names;
};

int Delete(const std::string &path) { return _unlink(path.c_str()); }
// Closes the new file at once, and gives 0 only if both making and closing it worked.
int Create(const std::string &path) {
  int fd = _creat(path.c_str(), _S_IREAD | _S_IWRITE);
  return fd < 0 ? -1 : _close(fd);
}
int Rename(const std::string &from, const std::string &to) { return _rename(from.c_str(), to.c_str()); }

TEST_F(FindTest, ChangesDuringAWalkNeitherSkipNorRepeatEntries) {
  // What follows is always the next name in order after the last one found, as the directory
  // stands at that moment. At B a new BB is still to come and shows; at C a new AA is already
  // passed and does not. B renamed to F is therefore found under both names.
  const WalkChangeCase cases[] = {
      {"delete the entry found", "B", [](const std::string &d) { return Delete(d + "B"); }, {"A", "B", "C", "D", "E"}},
      {"delete a later entry", "B", [](const std::string &d) { return Delete(d + "D"); }, {"A", "B", "C", "E"}},
      {"delete an earlier entry", "C", [](const std::string &d) { return Delete(d + "A"); }, {"A", "B", "C", "D", "E"}},
      {"delete the last entry", "E", [](const std::string &d) { return Delete(d + "E"); }, {"A", "B", "C", "D", "E"}},
      {"create one after the current name",
       "B",
       [](const std::string &d) { return Create(d + "BB"); },
       {"A", "B", "BB", "C", "D", "E"}},
      {"create one before the current name",
       "C",
       [](const std::string &d) { return Create(d + "AA"); },
       {"A", "B", "C", "D", "E"}},
      {"rename the entry found to a later name",
       "B",
       [](const std::string &d) { return Rename(d + "B", d + "F"); },
       {"A", "B", "C", "D", "E", "F"}},
      {"rename the entry found to an earlier name",
       "C",
       [](const std::string &d) { return Rename(d + "C", d + "AA"); },
       {"A", "B", "C", "D", "E"}},
      {"rename a later entry to an earlier name",
       "B",
       [](const std::string &d) { return Rename(d + "D", d + "AA"); },
       {"A", "B", "C", "E"}},
  };
  int nCase = 0;
  for (const auto &c : cases) {
    // Each case has a directory of its own, WALK1, WALK2 and so on, so that no change carries over
    // to the next.
    std::string dir = "C:\\WALK" + std::to_string(++nCase) + "\\";
    for (const char *name : {"A", "B", "C", "D", "E"}) pc.Write(dir + name, "x");
    std::vector<std::string> names;
    struct find_t found;
    std::string mask = dir + "*.*";
    for (unsigned rc = _dos_findfirst(mask.c_str(), _A_NORMAL, &found); rc == 0; rc = _dos_findnext(&found)) {
      names.emplace_back(found.name);
      if (names.back() == c.at) {
        // If the change itself failed, the names would prove nothing, so the test stops here.
        ASSERT_EQ(c.change(dir), 0) << c.label;
      }
    }
    EXPECT_EQ(names, c.names) << c.label;
  }
}

TEST_F(FindTest, DotsAndSubdirectoriesGoOnAfterADeletion) {
  pc.Write("C:\\S\\SUB\\ONE", "1");
  pc.MkDir("C:\\S\\SUB\\TWO");
  std::vector<std::string> names;
  struct find_t found;
  for (unsigned rc = _dos_findfirst("C:\\S\\SUB\\*.*", _A_SUBDIR, &found); rc == 0; rc = _dos_findnext(&found)) {
    names.emplace_back(found.name);
    // Deletes the entry the search is standing on; TWO must still follow, and the dots must not
    // come again.
    if (names.back() == "ONE") {
      ASSERT_EQ(_unlink("C:\\S\\SUB\\ONE"), 0);
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "ONE", "TWO"}));
}

class LabelTest : public DosTest {
 protected:
  void Configure() override { pc.Removable('A').Fixed('C'); }
};

TEST_F(LabelTest, TheVolumeLabelComesFromTheDisk) {
  pc.Disk("one", "label=TRANSFER001");
  // The drive's slot starts empty, so the disk has to be in before a file can be written to A:.
  pc.Insert('A', "one");
  pc.Write("A:\\FILE.TXT", "x");
  // The eleven characters of the label are shown as a file name, eight, a dot and three. Asking
  // for the label alone leaves out the files; with _A_SUBDIR added they follow it.
  EXPECT_EQ(List("A:\\*.*", _A_VOLID), std::vector<std::string>{"TRANSFER.001"});
  EXPECT_EQ(List("A:\\*.*", _A_VOLID | _A_SUBDIR), (std::vector<std::string>{"TRANSFER.001", "FILE.TXT"}));
  EXPECT_EQ(List("A:\\*.*"), std::vector<std::string>{"FILE.TXT"});
  // A search for the label's very name finds the label, then the file.
  pc.Write("A:\\TRANSFER.001", "t");
  EXPECT_EQ(List("A:\\TRANSFER.001", _A_VOLID | _A_SUBDIR), (std::vector<std::string>{"TRANSFER.001", "TRANSFER.001"}));
  // Without _A_VOLID only the file of that name is found.
  EXPECT_EQ(List("A:\\TRANSFER.001"), std::vector<std::string>{"TRANSFER.001"});
}

}  // namespace
}  // namespace fendral::test
