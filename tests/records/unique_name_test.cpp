// SPDX-License-Identifier: GPL-2.0-or-later
#include "records/unique_name.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

namespace records {
namespace {

// A folder of names in memory: placing a file under a name that is there gives EEXIST.
struct Names {
  std::set<std::string> taken;
  std::vector<std::string> tried;
  std::string fails_at;  // placing under this name fails with EACCES
  // Notes the name before deciding, so tried also holds the refused names, in order. Returns 0 or
  // an errno value, as PlaceUnderNewName expects of its callback.
  int Place(const std::string& name) {
    tried.push_back(name);
    if (name == fails_at) return EACCES;
    return taken.insert(name).second ? 0 : EEXIST;
  }
};

TEST(UniqueNameTest, TheFirstFreeNameOfTheNumberedOnesIsTaken) {
  Names names;
  // The gap at 3 is filled first. The next search passes run-3.csv, now taken, and run-4.csv to
  // reach 5, and the last one gets 6.
  names.taken = {"run.csv", "run-2.csv", "run-4.csv"};
  auto place = [&names](const std::string& name) { return names.Place(name); };
  std::vector<std::string> got;
  for (int i = 0; i < 3; ++i) {
    const platform::Result<std::string> name = PlaceUnderNewName("run", ".csv", place);
    ASSERT_TRUE(name.ok()) << name.error();
    got.push_back(*name);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"run-3.csv", "run-5.csv", "run-6.csv"}));
}

TEST(UniqueNameTest, AFailureStopsTheSearchAndNamesTheFile) {
  Names names;
  names.taken = {"a.png"};
  names.fails_at = "a-2.png";
  const platform::Result<std::string> name =
      PlaceUnderNewName("a", ".png", [&names](const std::string& n) { return names.Place(n); });
  ASSERT_FALSE(name.ok());
  EXPECT_EQ(name.status().error_number, EACCES);
  EXPECT_EQ(name.error(), "a-2.png: Permission denied");
  // EEXIST on a.png moves the search on, while EACCES on a-2.png ends it, so a-3.png is never
  // tried.
  EXPECT_EQ(names.tried, (std::vector<std::string>{"a.png", "a-2.png"}));
}

TEST(UniqueNameTest, EveryNameTakenEndsAtTheLastNumber) {
  Names names;
  // Number 1 stands for the bare name x.csv, and the numbers written out start at 2.
  for (int n = 1; n <= kMaxNameNumber; ++n) names.taken.insert(NumberedName("x", n, ".csv"));
  const platform::Result<std::string> name =
      PlaceUnderNewName("x", ".csv", [&names](const std::string& n) { return names.Place(n); });
  ASSERT_FALSE(name.ok());
  EXPECT_EQ(name.status().error_number, EEXIST);
  // The message names the file first asked for, not x-9999.csv, the last one tried.
  EXPECT_EQ(name.error(), "x.csv: every numbered name is taken");
  EXPECT_EQ(names.tried.size(), static_cast<size_t>(kMaxNameNumber));
  EXPECT_EQ(names.tried.back(), "x-9999.csv");
}

}  // namespace
}  // namespace records
