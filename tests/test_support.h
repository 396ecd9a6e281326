// Shared set-up of the test suites: a fresh virtual device and a fresh game
// for every test, and a private folder for files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Puts the system layer, the shell and the game back to process start, with
// the virtual host installed, a BackBuffer, an open display, the main window
// and the default settings.
void StartFreshDevice();

// A new empty folder under the test temporary directory.
std::string MakeTempFolder();

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string folder_;
};
