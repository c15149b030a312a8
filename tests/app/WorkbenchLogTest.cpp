// What the real program says on standard error, under a display with its own settings and data
// folders: a start with the demonstration and a later load of it from the recents say that they
// loaded it, and nothing about the classes of its plug-ins, which each plug-in registers once.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/app/WorkbenchFixture.h"

namespace {

using WorkbenchLogTest = WorkbenchFixture;

TEST_F(WorkbenchLogTest, AStartAndALoadOfTheDemonstrationSayNothingOfItsPlugInsClasses) {
  ScreenRect window;
  auto first = startDemo(&window);
  ASSERT_FALSE(HasFailure());
  (void)capture("log-demonstration-started", &window, drawnAt(window, 78, 13));
  ASSERT_TRUE(first->signal(SIGTERM));
  ASSERT_EQ(first->waitForExit(), 0) << first->output();
  EXPECT_EQ(first->output().find("registered"), std::string::npos) << first->output();

  // Started with an empty solution, then Commands > Load recent > the demonstration.
  const std::string empty = writeSolution("empty.json", "{\"processors\": []}");
  auto second = start({empty});
  ASSERT_TRUE(second->waitForOutput("loaded " + empty)) << second->output();
  ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
  (void)capture("log-empty-started", &window, drawnAt(window, 78, 13));
  ASSERT_TRUE(clickThrough(window, {{78, 13}, {90, 72}}));
  (void)capture("log-recents", &window, drawnAt(window, 200, 72));
  ASSERT_TRUE(click(window, 168, 72));
  ASSERT_TRUE(second->waitForOutput("loaded " + demo)) << second->output();
  ASSERT_TRUE(second->signal(SIGTERM));
  ASSERT_EQ(second->waitForExit(), 0) << second->output();
  EXPECT_EQ(second->output().find("registered"), std::string::npos) << second->output();
}

}  // namespace
