// A fresh folder for one test, removed with what it holds at the end.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

struct TestFolder {
  TestFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/tavoni-libretro-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a test folder");
    path = pattern;
  }
  ~TestFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  std::string path;
};
