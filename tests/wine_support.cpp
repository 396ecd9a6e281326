#include "wine_support.h"

#include <filesystem>

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

bool WindowsProgramsMade() {
  return std::filesystem::exists(std::string(TAVONI_WINDOWS_BUILD) + "/src/app/tavoni.exe");
}

WinePrefixState PrepareWinePrefix(const std::string& workFolder, std::string* appData, std::string* said) {
  std::string output;
  const int status = RunCommand({"bash", TAVONI_WINE_PREFIX_SCRIPT, TAVONI_WINE_PREFIX}, ChildEnvironment{},
                                workFolder, 330000, &output);
  *said = Trimmed(output);
  if (status == 77) return WinePrefixUnusable;
  if (status != 0) return WinePrefixFailed;
  *appData = *said;
  return WinePrefixReady;
}

ChildEnvironment WineEnvironment(ChildEnvironment base) {
  base.set.push_back(std::string("WINEPREFIX=") + TAVONI_WINE_PREFIX);
  base.set.push_back("WINEDEBUG=-all");
  base.set.push_back("LANG=C.UTF-8");
  return base;
}
