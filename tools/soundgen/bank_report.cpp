// Measures every effect of the built-in sound bank and prints a table:
// length, level, loudness, where its energy lies, how noisy it is and how it
// starts and ends.
//   --wav-dir DIR          also writes each image as DIR/sound_NN.wav
//   --doc FILE --plan MD   writes FILE, the loudness plan (the section
//                          "## The loudness plan" of MD) and the measurements
//   --capture FILE         measures a recording of the mixed output instead
//                          (raw 8-bit unsigned mono at 11025 Hz, as SDL's disk
//                          driver writes it): its separate sounds, their
//                          peaks and loudness, and the median peak; with
//                          --doc FILE --replay NAME it also writes the summary
//                          into FILE's section on the window (which --doc
//                          alone keeps as it is)
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sound/sound_bank.h"
#include "sound_measure.h"

namespace {

// What each effect is heard for, by sound id.
const char* const EffectEvent[SoundCount] = {
    "bone (turn) picked up",
    "link picked up",
    "points (5 or 2) picked up",
    "\"Gather\"",
    "sweeper: obstacles cleared",
    "warp",
    "quake",
    "\"Muteki\"",
    "skull smashed while invincible",
    "flyer call",
    "flyer picked up",
    "\"++PW\"",
    "\"Speed up\"",
    "rush",
    "the bird hurt",
    "the bird destroyed",
    "creature rammed",
    "\"Great\" (20 links)",
    "\"Good\" (10 links)",
};

// One effect of the bank with its measurements. The image pointer refers into SoundBank and owns
// nothing, so copying an Effect, as WriteDoc does to sort, never copies sound data.
struct Effect {
  int id;
  const uint8_t* image;
  uint32_t length;
  SoundMeasure m;
};

// Returns the effects in id order, one for each id, so position and id agree here. That no longer
// holds for the sorted copy in WriteDoc.
std::vector<Effect> MeasureBank() {
  std::vector<Effect> effects;
  for (int id = 0; id < SoundCount; ++id) {
    const uint8_t* image = SoundBank + SoundBankOffsets[id];
    // An image ends where the next one starts, so the offset table must hold SoundCount + 1
    // entries: the last effect reads the entry at index SoundCount.
    const uint32_t length = SoundBankOffsets[id + 1] - SoundBankOffsets[id];
    int32_t count = 0;
    const uint8_t* data = WaveData(image, length, &count);
    // When WaveData returns null the effect keeps its place with a default SoundMeasure, so the
    // list still has SoundCount entries.
    effects.push_back({id, image, length, data ? MeasureSound(data, count) : SoundMeasure{}});
  }
  return effects;
}

// Each value is printed with its unit inside the width of its heading: "%6.0fHz" fills the 8
// places of "%8s", "%4.0f%%" the 5 of "%5s". Change a width in both format strings or the columns
// drift apart.
void PrintTable(const std::vector<Effect>& effects) {
  std::printf("%-3s %6s %7s %5s %7s %8s %8s %5s %5s %5s %5s %5s %8s %7s %7s %7s %5s %8s %8s\n", "id", "n", "ms", "peak",
              "dB(A)", "dominant", "centre", "<400", "<150", "2-5k", "300ms", "dc", "flatness", "half", "at peak", "faded",
              "ends", "early", "late");
  for (const Effect& e : effects) {
    const SoundMeasure& m = e.m;
    // The shares are kept as fractions and become percentages only here and in WriteDoc: 0.25
    // prints as 25%.
    std::printf("%-3d %6d %7.1f %5.2f %7.1f %6.0fHz %6.0fHz %4.0f%% %4.0f%% %4.0f%% %4.0f%% %5.2f %8.3f %5.1fms %5.1fms "
                "%5.0fms %2d/%-2d %6.0fHz %6.0fHz\n",
                e.id, m.samples, m.ms, m.peak, m.loudnessDb, m.dominantHz, m.centroidHz, 100 * m.lowShare,
                100 * m.bassShare, 100 * m.presenceShare, 100 * m.earlyShare, m.dcOffset, m.flatness, m.transientMs,
                m.peakMs, m.lastLoudMs, m.firstOffset, m.lastOffset, m.earlyHz, m.lateHz);
  }
}

// Writes the images byte for byte, without adding a header. The folder must already exist, since
// opening a stream does not create one. The first failure ends the loop, and files written before
// it stay.
bool WriteWaves(const std::vector<Effect>& effects, const std::string& dir) {
  for (const Effect& e : effects) {
    char path[4096];
    std::snprintf(path, sizeof path, "%s/sound_%02d.wav", dir.c_str(), e.id);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(e.image), e.length);
    if (!out) return false;
  }
  return true;
}

// The section of docs/sounds.md on what the window played, kept when only
// the bank is measured.
const char* const CaptureHeading = "## Heard in the window";

// The section headed `heading` of a Markdown text, heading included; "" if
// there is none.
std::string Section(const std::string& text, const std::string& heading) {
  // The newlines on both sides make the heading match as a whole line, so a longer heading that
  // starts the same is not taken. It also means that a heading on the very first line of the text
  // is not found.
  const size_t at = text.find("\n" + heading + "\n");
  if (at == std::string::npos) return "";
  // The space in the pattern lets "### " subheadings stay part of the section; only another "## "
  // line ends it.
  const size_t end = text.find("\n## ", at + 1);
  // The slice starts after the newline at `at` and includes the one at `end`. With `at` 1 and
  // `end` 8 it takes 7 characters, 2 to 8, so a section followed by another ends in a newline.
  return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at);
}

// Gives an empty string for a file that cannot be opened, so a document that does not exist yet is
// treated like one without sections. Binary mode keeps the bytes as they are for the comparison in
// WriteDoc.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The section "## The loudness plan" of a Markdown file, without its heading.
std::string PlanSection(const std::string& path) {
  std::ifstream in(path);
  std::string line, text;
  bool inside = false;
  while (std::getline(in, line)) {
    // rfind with position 0 can match only at the start of the line, so this is a test for a
    // prefix.
    if (line.rfind("## ", 0) == 0) {
      if (inside) break;
      inside = line == "## The loudness plan";
      continue;
    }
    if (inside) text += line + "\n";
  }
  while (!text.empty() && text.front() == '\n') text.erase(text.begin());
  while (text.size() > 1 && text[text.size() - 2] == '\n') text.pop_back();
  // By now blank lines at both ends are gone and a text that is not empty ends in one newline. A
  // missing file, a missing heading and a section of blank lines all give "", which WriteDoc
  // reports as an error.
  return text;
}

// An empty captureSection means that the section already in the file is carried over. Returns true
// without touching the file when its content would stay the same.
bool WriteDoc(const std::vector<Effect>& effects, const std::string& path, const std::string& planPath,
              const std::string& captureSection) {
  const std::string plan = PlanSection(planPath);
  if (plan.empty()) {
    std::fprintf(stderr, "sound_bank_report: no \"## The loudness plan\" in %s\n", planPath.c_str());
    return false;
  }
  std::vector<Effect> loudest = effects;
  // The stable sort leaves equally loud effects in id order, so the same bank gives the same rows
  // each time.
  std::stable_sort(loudest.begin(), loudest.end(),
                   [](const Effect& a, const Effect& b) { return a.m.loudnessDb > b.m.loudnessDb; });

  std::ostringstream out;
  out << "# The sound effects: plan and measurements\n\n"
      << "Written by `sound_bank_report --doc` (the build target `sounds_doc`) from the bank the game is\n"
      << "built with; the plan is copied from `assets/sounds/README.md`. Change the descriptions, rebuild,\n"
      << "and run `cmake --build BUILD --target sounds_doc` to bring this file up to date. Its last\n"
      << "section comes from `tools/soundgen/measure-replay.sh BUILD REPLAY --doc`, which plays a replay in\n"
      << "the window; the target keeps it as it is.\n\n"
      << "## The loudness plan\n\n"
      << plan << "\n"
      << "## The bank, loudest first\n\n"
      << "| id | heard for | length | peak | loudness | dominant | centre | 2 to 5 kHz | first 300 ms | half peak at | peak at "
         "| below 400 Hz | below 150 Hz | DC offset |\n"
      << "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  char row[512];
  for (const Effect& e : loudest) {
    const SoundMeasure& m = e.m;
    // The event is looked up by e.id, not by the row's position, because the rows are now in order
    // of loudness.
    std::snprintf(row, sizeof row,
                  "| %d | %s | %d (%.0f ms) | %.2f | %.1f dB | %.0f Hz | %.0f Hz | %.0f %% | %.0f %% | %.1f ms | %.1f ms "
                  "| %.0f %% | %.0f %% | %+.2f |\n",
                  e.id, EffectEvent[e.id], m.samples, m.ms, m.peak, m.loudnessDb, m.dominantHz, m.centroidHz,
                  100 * m.presenceShare, 100 * m.earlyShare, m.transientMs, m.peakMs, 100 * m.lowShare,
                  100 * m.bassShare, m.dcOffset);
    out << row;
  }
  out << "\n"
      << "- **peak**: the largest swing from silence, as a share of full scale (128 steps).\n"
      << "- **loudness**: the A-weighted level of the loudest 50 ms, in dB of full scale; a full-scale\n"
      << "  sine at 1 kHz reads -3 dB. What the mixer then does: every voice at half level, so a lone\n"
      << "  effect reaches the output 6 dB lower.\n"
      << "- **dominant**: the strongest frequency of the whole effect; **centre**: the centre of its\n"
      << "  spectrum's energy, how bright it sounds.\n"
      << "- **2 to 5 kHz**: the share of its energy there, where a sound turns shrill.\n"
      << "- **first 300 ms**: the share of its energy in its first 300 ms. The library gives each effect\n"
      << "  the next of its four voices in turn, so a long effect is cut by the fourth effect after it;\n"
      << "  what it says must be said early.\n"
      << "- **half peak at**, **peak at**: when its swing first reaches half of its largest, and when\n"
      << "  its largest swing comes: how quickly it strikes.\n"
      << "- **below 400 Hz**, **below 150 Hz**: the share of its energy there, which a phone's or a\n"
      << "  laptop's speaker hardly plays.\n"
      << "- **DC offset**: the mean distance from silence, in 8-bit steps.\n";
  // The old text must be read before the file is opened for writing below, because trunc empties
  // it.
  const std::string before = ReadWhole(path);
  const std::string heard = captureSection.empty() ? Section(before, CaptureHeading) : captureSection;
  // The extra newline makes a blank line before the heading and gives Section the newline it
  // searches for on the next run.
  if (!heard.empty()) out << "\n" << heard;

  // Written only when it changes.
  if (before == out.str()) return true;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << out.str();
  return static_cast<bool>(file);
}

// Returns the program's exit status: 1 when the recording is empty or cannot be read, else 0. The
// summary pointer may be null, and then the line is only printed.
int MeasureCapture(const std::string& path, std::string* summary) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    std::fprintf(stderr, "sound_bank_report: nothing recorded in %s\n", path.c_str());
    return 1;
  }
  const std::vector<HeardSound> sounds = SeparateSounds(bytes.data(), static_cast<int32_t>(bytes.size()), 20);
  std::vector<int32_t> peaks;
  std::printf("%-4s %9s %8s %5s %8s\n", "#", "at", "ms", "peak", "dB(A)");
  for (size_t i = 0; i < sounds.size(); ++i) {
    const HeardSound& s = sounds[i];
    std::vector<double> x;
    // Unsigned 8-bit samples have silence at 128, so this maps 0 to -1, 128 to 0 and 255 to about
    // 0.99.
    for (int32_t j = s.start; j < s.start + s.length; ++j) x.push_back((bytes[static_cast<size_t>(j)] - 128) / 128.0);
    // Positions and lengths are counted in samples; at 11025 a second, a start of 22050 prints as
    // 2.00s.
    std::printf("%-4zu %8.2fs %8.1f %5d %8.1f\n", i + 1, s.start / 11025.0, s.length * 1000.0 / 11025, s.peak,
                LoudestFiftyMs(x));
    peaks.push_back(s.peak);
  }
  // This must come before the median, which needs at least one peak to index.
  if (peaks.empty()) {
    std::printf("no sound in %.1f s\n", bytes.size() / 11025.0);
    return 0;
  }
  // Sorting serves the median as well as front() and back(), which become the lowest and highest
  // peak.
  std::sort(peaks.begin(), peaks.end());
  const size_t n = peaks.size();
  // An even count takes the mean of the two middle peaks: 40, 50, 61 and 80 give 55.5. Dividing by
  // 2.0 keeps the half.
  const double median = n % 2 ? peaks[n / 2] : (peaks[n / 2 - 1] + peaks[n / 2]) / 2.0;
  // Counts samples at either end of the 8-bit range over the whole recording, not just within the
  // separated sounds.
  const auto clipped = std::count_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0 || b == 255; });
  char line[256];
  std::snprintf(line, sizeof line,
                "%zu separate sounds in %.1f s: peak median %.1f of 127, lowest %d, highest %d; %ld samples clipped", n,
                bytes.size() / 11025.0, median, peaks.front(), peaks.back(), static_cast<long>(clipped));
  std::printf("%s\n", line);
  if (summary) *summary = line;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string wavDir, docPath, planPath, capturePath, replayName;
  // Every option takes a value, so the loop stops one short of the end and argv[i + 1] exists. The
  // ++i in each branch steps over the value, so that it is not read as an option.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--wav-dir") == 0) wavDir = argv[++i];
    else if (std::strcmp(argv[i], "--doc") == 0) docPath = argv[++i];
    else if (std::strcmp(argv[i], "--plan") == 0) planPath = argv[++i];
    else if (std::strcmp(argv[i], "--capture") == 0) capturePath = argv[++i];
    else if (std::strcmp(argv[i], "--replay") == 0) replayName = argv[++i];
  }
  // With a recording given, the bank is not measured at all: each path in this block returns.
  if (!capturePath.empty()) {
    std::string summary;
    const int status = MeasureCapture(capturePath, &summary);
    if (status != 0 || docPath.empty()) return status;
    if (replayName.empty()) {
      std::fprintf(stderr, "sound_bank_report: --capture with --doc needs --replay NAME\n");
      return 1;
    }
    // Only the section on the window changes; the rest of the file stays.
    std::string text = ReadWhole(docPath);
    // Section returns an exact slice of the text, so the find below is sure to locate it when it
    // is not empty.
    const std::string old = Section(text, CaptureHeading);
    // Ends in a newline, as the replaced slice does when another section follows, so that the next
    // heading still starts on its own line.
    const std::string section = std::string(CaptureHeading) + "\n\n" +
                                "The reference replay `" + replayName +
                                "` played in the game's window with SDL's disk audio driver "
                                "(`tools/soundgen/measure-replay.sh`), everything the game mixed measured:\n\n" +
                                summary + ".\n";
    if (old.empty()) text += "\n" + section;
    else text.replace(text.find(old), old.size(), section);
    // Opened only after the whole text has been read and changed in memory, as opening empties the
    // file.
    std::ofstream file(docPath, std::ios::binary | std::ios::trunc);
    file << text;
    return file ? 0 : 1;
  }

  const std::vector<Effect> effects = MeasureBank();
  PrintTable(effects);
  if (!wavDir.empty() && !WriteWaves(effects, wavDir)) {
    std::fprintf(stderr, "sound_bank_report: cannot write into %s\n", wavDir.c_str());
    return 1;
  }
  if (!docPath.empty()) {
    if (planPath.empty()) {
      std::fprintf(stderr, "sound_bank_report: --doc needs --plan README.md\n");
      return 1;
    }
    // The empty last argument tells WriteDoc to keep the section on the window from the existing
    // file.
    if (!WriteDoc(effects, docPath, planPath, "")) return 1;
  }
  return 0;
}
