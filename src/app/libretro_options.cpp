/*
 * Offers the frontend three settings and reads back its choices as numbers. Declaring fills the
 * option table on first use and hands it over in the second interface's form, or else as plain
 * strings. Reading asks for one key at a time and turns its text into a display kind, a delay or a
 * switch. Both directions share the key strings, so a key changed in one place only would leave
 * its option unread.
 */
#include "app/libretro_options.h"

#include <cstdlib>
#include <cstring>

#include "system/gx.h"

namespace {

constexpr const char* DisplayKey = "tavoni_display";
constexpr const char* WaitKey = "tavoni_wait";
constexpr const char* SoundKey = "tavoni_sound";

// The frame delays the menu's "--Wait++" gives, 1 to 30.
constexpr retro_core_option_value WaitValues[] = {
    {"1", nullptr},  {"2", nullptr},  {"3", nullptr},  {"4", nullptr},  {"5", nullptr},  {"6", nullptr},
    {"7", nullptr},  {"8", nullptr},  {"9", nullptr},  {"10", nullptr}, {"11", nullptr}, {"12", nullptr},
    {"13", nullptr}, {"14", nullptr}, {"15", nullptr}, {"16", nullptr}, {"17", nullptr}, {"18", nullptr},
    {"19", nullptr}, {"20", nullptr}, {"21", nullptr}, {"22", nullptr}, {"23", nullptr}, {"24", nullptr},
    {"25", nullptr}, {"26", nullptr}, {"27", nullptr}, {"28", nullptr}, {"29", nullptr}, {"30", nullptr},
};

// Three options and one entry left zeroed: the null key ends the list for the frontend.
retro_core_option_v2_definition Definitions[4] = {};
retro_core_option_v2_category NoCategories[1] = {};
retro_core_options_v2 Options = {NoCategories, Definitions};

void Define() {
  retro_core_option_v2_definition& display = Definitions[0];
  display.key = DisplayKey;
  display.desc = "Display";
  display.info = "The handheld's display the picture is shown as: its colours, or its greys.";
  // The display kinds by their option names; the one without colours the
  // game can draw is not offered.
  display.values[0] = {DisplayKindName(DisplayColor), "Colour"};
  display.values[1] = {DisplayKindName(DisplayColor512), "Colour (512-byte rows)"};
  display.values[2] = {DisplayKindName(DisplayLandscape), "Colour (landscape memory)"};
  display.values[3] = {DisplayKindName(DisplayGray4), "16 greys"};
  display.values[4] = {DisplayKindName(DisplayGray2), "4 greys"};
  display.default_value = DisplayKindName(DisplayColor);

  retro_core_option_v2_definition& wait = Definitions[1];
  wait.key = WaitKey;
  wait.desc = "Frame delay";
  wait.info = "The menu's --Wait++: each frame lasts twice this many milliseconds.";
  // The 30 delays leave the rest of the zeroed values array null, which ends the list.
  for (size_t i = 0; i < sizeof WaitValues / sizeof WaitValues[0]; ++i) wait.values[i] = WaitValues[i];
  // The string list has no default field, so its first delay has to stay this same 19.
  wait.default_value = "19";

  retro_core_option_v2_definition& sound = Definitions[2];
  sound.key = SoundKey;
  sound.desc = "Sound";
  sound.info = "The menu's Sound:on and Sound:off.";
  sound.values[0] = {"on", nullptr};
  sound.values[1] = {"off", nullptr};
  sound.default_value = "on";
}

// Null when the frontend does not know the key or holds no value for it.
const char* Value(retro_environment_t environment, const char* key) {
  retro_variable variable = {key, nullptr};
  return environment(RETRO_ENVIRONMENT_GET_VARIABLE, &variable) ? variable.value : nullptr;
}

}  // namespace

// The same options for a frontend of the first interface: "Name; first|second|...",
// the first value the default.
const retro_variable Variables[] = {
    {DisplayKey, "Display; color|color512|landscape|gray4|gray2"},
    {WaitKey, "Frame delay; 19|20|21|22|23|24|25|26|27|28|29|30|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18"},
    {SoundKey, "Sound; on|off"},
    {nullptr, nullptr},
};

void DeclareLibretroOptions(retro_environment_t environment) {
  // The key is null until the table is filled, so a repeated call does not fill it again.
  if (!Definitions[0].key) Define();
  unsigned version = 0;
  if (environment(RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION, &version) && version >= 2 &&
      environment(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2, &Options)) {
    return;
  }
  // Reached when the version is unknown or below 2, or the call above returns false. The display
  // names spelled out in this list must be ones DisplayKindFromName knows, or the choice reads
  // back as -1.
  environment(RETRO_ENVIRONMENT_SET_VARIABLES, const_cast<retro_variable*>(Variables));
}

// A field stays -1 when its option is missing or its text is not accepted, and ApplyOptions then
// leaves that setting alone.
LibretroOptionValues ReadLibretroOptions(retro_environment_t environment) {
  LibretroOptionValues values = {-1, -1, -1};
  if (!environment) return values;
  if (const char* display = Value(environment, DisplayKey)) {
    const int kind = DisplayKindFromName(display);
    if (kind >= 0 && kind != DisplayMono8) values.display = kind;
  }
  if (const char* wait = Value(environment, WaitKey)) {
    // Text that is no number gives 0, which the range refuses just as it does 31.
    const int delay = std::atoi(wait);
    if (delay >= 1 && delay <= 30) values.wait = delay;
  }
  if (const char* sound = Value(environment, SoundKey)) {
    if (std::strcmp(sound, "on") == 0) values.soundOn = 1;
    if (std::strcmp(sound, "off") == 0) values.soundOn = 0;
  }
  return values;
}
