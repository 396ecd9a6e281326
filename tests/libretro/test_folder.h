// A fresh folder for one test, removed with what it holds at the end.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "app/temporary_folder.h"

struct TestFolder {
  TestFolder() : path(MakeTemporaryFolder("libretro")) {
    if (path.empty()) throw std::runtime_error("cannot make a test folder");
  }
  ~TestFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  std::string path;
};
