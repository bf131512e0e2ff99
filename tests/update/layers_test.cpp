// The program's modules stand in layers: a module includes only the
// modules below it (update/README.md draws them), and the shell's run
// reaches the engine through engine/pass.h alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace fendral::test {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"resources", {}},
    {"common", {"resources"}},
    {"transfer", {"common", "resources"}},
    {"expand", {"transfer", "common", "resources"}},
    {"engine", {"expand", "transfer", "common", "resources"}},
    {"sync", {"common", "resources"}},
    {"app", {"sync", "engine", "transfer", "common", "resources"}},
};

TEST(UpdateLayers, NoModuleIncludesOneAboveIt) {
  const fs::path root = fs::path(FENDRAL_SOURCE_DIR) / "update";
  const std::regex include(R"(^\s*#\s*include\s+"([a-z]+)/([^"]+)\")");
  int nFiles = 0;
  for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root)) {
    const fs::path relative = fs::relative(entry.path(), root);
    if (!entry.is_regular_file() || relative.begin() == relative.end() || ++relative.begin() == relative.end()) {
      continue;  // main.cpp and the files beside it stand above every module
    }
    std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    const std::string module = relative.begin()->string();
    ASSERT_TRUE(kMayInclude.count(module)) << "a module the layers do not name: " << module;
    ++nFiles;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = m[1];
      EXPECT_TRUE(target == module || kMayInclude.at(module).count(target))
          << relative.string() << " includes " << target << "/" << m[2];
      if (module == "app" && target == "engine") {
        EXPECT_EQ(m[2], "pass.h") << relative.string() << " reaches inside the engine";
      }
    }
  }
  EXPECT_GT(nFiles, 20);
}

}  // namespace
}  // namespace fendral::test
