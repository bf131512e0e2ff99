// Cases for the test of the test programs' main (check.sh): each passes,
// fails, skips or dies as its name says, and all of them share one global,
// which a case sees untouched only when it runs in a process of its own.

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int nCasesInThisProcess = 0;

class Runner : public testing::Test {
 protected:
  void SetUp() override { ++nCasesInThisProcess; }
};

TEST_F(Runner, PassesAlone) { EXPECT_EQ(nCasesInThisProcess, 1); }
TEST_F(Runner, PassesAloneToo) { EXPECT_EQ(nCasesInThisProcess, 1); }
TEST_F(Runner, Fails) { ADD_FAILURE() << "failed on purpose"; }
TEST_F(Runner, Skips) { GTEST_SKIP() << "skipped on purpose"; }
TEST_F(Runner, Crashes) { std::abort(); }
TEST_F(Runner, ExitsInTheMiddle) { std::exit(0); }

class Param : public Runner, public testing::WithParamInterface<int> {};
TEST_P(Param, PassesAlone) { EXPECT_EQ(nCasesInThisProcess, 1); }
INSTANTIATE_TEST_SUITE_P(Values, Param, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int> &p) { return "Value" + std::to_string(p.param); });

}  // namespace
