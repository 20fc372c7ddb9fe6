// What each option changes later: the writer's report over a book's episodes.
#include <gtest/gtest.h>

#include "authoring/consequences.h"
#include "authoring/script_test_support.h"

namespace ink::script {
namespace {

struct Expect {
  std::string option;
  int ownElements;
  std::vector<int> testedInEpisodes;  // episodes of the places that test its flag
  bool changesLater;
  bool onlyMetersOrPrice;
};

TEST(Consequences, EachOptionSaysWhatItChangesAndWhereItIsTested) {
  const Book book = test::SampleBook();
  const std::string one =
      "episode 1\n"
      "MAYA: Which way?\n"
      "  * The stairs [set took_key] -> stairs\n"
      "  * The door [ethos1 +2]\n"
      "  * Wait here [price 5]\n"
      "MAYA: The door, then.\n"
      "-> after\n"
      "== stairs ==\n"
      "MAYA: Up we go.\n"
      "MAYA: Mind the step.\n"
      "== after ==\n"
      "MAYA: Shall I?\n"
      "  * Hug her [set hugged_maya, love1 +2]\n"
      "  * Tease her [set teased_maya]\n"
      "  * Walk past\n"
      "if hugged_maya: MAYA: That was nice.\n"
      "MAYA: Anyway.\n"
      "collect 1 piece 3\n"
      "  * Keep the shard\n"
      "  * Leave it\n"
      "next episode\n";
  const std::string two =
      "episode 2\n"
      "if ep1.took_key: MAYA: You kept the key.\n"
      "MAYA: Hello again.\n"
      "next episode\n";
  std::vector<CompiledEpisode> eps(2);
  Diagnostics diags;
  CompileEpisode(one, "episode1.story", book, eps[0], diags);
  CompileEpisode(two, "episode2.story", book, eps[1], diags);
  ASSERT_FALSE(diags.HasErrors());
  const auto all = ComputeConsequences(eps);
  const std::vector<Expect> expected = {
      // Its own two lines, and episode 2 greets the key.
      {"The stairs", 2, {2}, true, false},
      // One line of its own before the ways meet ("The door, then.").
      {"The door", 1, {}, true, false},
      {"Wait here", 1, {}, true, false},
      {"Hug her", 0, {1}, true, false},
      // Its flag is tested nowhere: only the purse or the meters could tell.
      {"Tease her", 0, {}, false, false},
      {"Walk past", 0, {}, false, false},
      // The piece stays in the collection; leaving it changes nothing.
      {"Keep the shard", 0, {}, true, false},
      {"Leave it", 0, {}, false, false},
  };
  ASSERT_EQ(all.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& o = all[i];
    const auto& x = expected[i];
    SCOPED_TRACE(x.option);
    EXPECT_EQ(o.text, x.option);
    EXPECT_EQ(o.ownElements, x.ownElements);
    std::vector<int> episodes;
    for (const auto& t : o.tests) episodes.push_back(t.episode);
    EXPECT_EQ(episodes, x.testedInEpisodes);
    EXPECT_EQ(o.ChangesLater(), x.changesLater);
    EXPECT_EQ(o.OnlyMetersOrPrice(), x.onlyMetersOrPrice);
  }
  const std::string report = FormatConsequences(all, book, "sample");
  EXPECT_NE(report.find("set took_key, next tested episode2.story:2"), std::string::npos) << report;
  EXPECT_NE(report.find("\"Tease her\" - set teased_maya, never tested  [changes nothing]"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("\"Keep the shard\" - keeps collection piece 3"), std::string::npos)
      << report;
  EXPECT_NE(report.find("book: 8 options, 5 change something later, 0 only meters or price, 3 "
                        "change nothing"),
            std::string::npos)
      << report;
}

}  // namespace
}  // namespace ink::script
