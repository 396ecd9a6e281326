/*
 * Runs the prefix script, turns its exit status into a skip, a failure or the application data
 * path, and builds the environment that points wine at that same prefix.
 */
#include "wine_support.h"

#include <filesystem>

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

void UseWinePrefix(const std::string& workFolder, std::string* appData) {
  if (!std::filesystem::exists(std::string(TAVONI_WINDOWS_BUILD) + "/src/app/tavoni.exe")) {
    GTEST_SKIP() << "the Windows build is not made (scripts/windows.sh --build-only makes it)";
  }
  std::string output;
  const int status = RunCommand({"bash", TAVONI_WINE_PREFIX_SCRIPT, TAVONI_WINE_PREFIX}, ChildEnvironment{},
                                workFolder, 330000, &output);
  // GTEST_SKIP and ASSERT_EQ return from this function alone and leave *appData unset, so the
  // caller has to check IsSkipped() and HasFatalFailure() before it goes on.
  if (status == 77) GTEST_SKIP() << Trimmed(output);
  ASSERT_EQ(status, 0) << output;
  *appData = Trimmed(output);
}

ChildEnvironment WineEnvironment(ChildEnvironment base) {
  base.set.push_back(std::string("WINEPREFIX=") + TAVONI_WINE_PREFIX);
  base.set.push_back("WINEDEBUG=-all");
  base.set.push_back("LANG=C.UTF-8");
  return base;
}
