/*
 * Turns the text form of a sound effect into a SoundDescription, one line at a time.
 * ReadDescription splits each line with Words, takes the first word as the key and checks the rest
 * with Number or, for paths over time, with Points. Keys for the whole sound fill the description
 * itself, while the others change the voice opened by the latest 'voice' line, so the order of
 * lines matters. Reading stops at the first bad line with a message giving path and line number.
 * Checks that need the whole text, such as a missing id or pitch, run after the last line.
 */
#include "description.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Splits a line into words; "quoted text" is one word, # starts a comment.
std::vector<std::string> Words(const std::string& line) {
  // An unquoted word also ends at a '#', so "40ms#rise" yields "40ms" and the rest is dropped.
  // Inside quotes a '#', comma or space is kept, because the closing quote is looked for first.
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '#') break;
    // Commas separate words just as blanks do, and skipping '\r' lets files with Windows line ends
    // read the same.
    if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
      ++i;
    } else if (c == '"') {
      const size_t end = line.find('"', i + 1);
      // The words read so far are dropped and a single word starting with a quote is returned. No
      // key starts with a quote, so ReadDescription rejects the line and its message shows the
      // cause.
      if (end == std::string::npos) return {"\"unclosed"};
      words.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ',' && line[end] != '#' &&
             line[end] != '\r')
        ++end;
      words.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

// A number with an optional unit: "12ms", "0.5s", "900Hz", "3.2kHz",
// "20cents", "0.5". unit is the unit the number is wanted in.
bool Number(const std::string& word, const std::string& unit, double& value) {
  // strtod stops at the first character that is not part of the number, and what is left is the
  // unit. If end has not moved there was no number at all. value is written even when the result
  // is false, so callers must not use it then.
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  if (end == word.c_str()) return false;
  const std::string suffix(end);
  // A bare number is taken to be in the wanted unit already. With an empty unit, only a bare
  // number passes.
  if (suffix.empty() || suffix == unit) return true;
  // Only the larger unit is converted: "0.5s" wanted in ms gives 500, "3.2kHz" wanted in Hz gives
  // 3200.
  if ((unit == "ms" && suffix == "s") || (unit == "Hz" && suffix == "kHz")) {
    value *= 1000;
    return true;
  }
  return false;
}

// Pairs of a time and a frequency: "0ms 900Hz 40ms 1.2kHz end 700Hz".
bool Points(const std::vector<std::string>& w, bool step, std::vector<PitchPoint>& points, std::string& why) {
  // w still holds the key in w[0], so a valid line has an odd number of words, at least three.
  // "pitch 0ms 900Hz 40ms 1.2kHz end 700Hz" has seven and gives the points (0, 900), (40, 1200)
  // and (-1, 700). why must be empty on entry, since the loop uses it as its error flag.
  if (w.size() < 3 || (w.size() - 1) % 2) {
    why = w[0] + " takes pairs of a time and a frequency";
    return false;
  }
  // A second line for the same path replaces the first instead of adding to it.
  points.clear();
  for (size_t i = 1; i + 1 < w.size(); i += 2) {
    PitchPoint p{};
    p.step = step;
    if (w[i] == "end") p.ms = -1;
    else if (!Number(w[i], "ms", p.ms) || p.ms < 0) why = "bad time '" + w[i] + "'";
    // Each check runs only while why is empty, so the first fault found in a pair is the one
    // reported.
    if (why.empty() && (!Number(w[i + 1], "Hz", p.hz) || p.hz <= 0)) why = "bad frequency '" + w[i + 1] + "'";
    if (why.empty() && !points.empty() && points.back().ms < 0) why = "'end' is the last point";
    // Equal times pass, so two points may share a moment. The -1 of 'end' is left out of the
    // comparison, as it would otherwise look like a step backwards.
    if (why.empty() && !points.empty() && p.ms >= 0 && p.ms < points.back().ms) why = "times run forwards";
    if (!why.empty()) return false;
    points.push_back(p);
  }
  return true;
}

}  // namespace

// Resets sound before reading, so nothing from an earlier call survives. After a failure sound may
// hold the part read so far, and only a true result makes it usable.
bool ReadDescription(const std::string& path, SoundDescription& sound, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  sound = SoundDescription{};
  sound.file = path;
  // Points into sound.voices and stays null until the first 'voice' line. Growing the vector can
  // move its elements, so this pointer must be taken again after each insertion.
  Voice* voice = nullptr;
  std::string line;
  int lineNumber = 0;
  // Always returns false, so a caller can store the message and leave with one return statement.
  auto fail = [&](const std::string& why) {
    std::ostringstream out;
    out << path << ":" << lineNumber << ": " << why;
    error = out.str();
    return false;
  };
  // Accepts exactly one value after the key, so a line with extra words is refused.
  auto one = [&](const std::vector<std::string>& w, const char* unit, double& value) {
    return w.size() == 2 && Number(w[1], unit, value);
  };

  while (std::getline(in, line)) {
    ++lineNumber;
    const std::vector<std::string> w = Words(line);
    // Blank and comment-only lines are skipped after being counted, which keeps the line numbers
    // in messages right.
    if (w.empty()) continue;
    const std::string& key = w[0];
    double value = 0;

    if (key == "sound") {
      if (!one(w, "", value)) return fail("sound takes the id, 0 to 18");
      sound.id = static_cast<int>(value);
    } else if (key == "samples") {
      if (!one(w, "", value) || value < 1) return fail("samples takes a count");
      sound.samples = static_cast<int32_t>(value);
    } else if (key == "peak") {
      if (!one(w, "", value) || value <= 0 || value > 1) return fail("peak takes a level above 0, at most 1");
      sound.peak = value;
    } else if (key == "seed") {
      if (!one(w, "", value) || value < 1) return fail("seed takes a whole number from 1");
      sound.seed = static_cast<uint32_t>(value);
    } else if (key == "chunk") {
      // An id containing a space has to be quoted, since Words would split it. A chunk without any
      // bytes is accepted.
      if (w.size() < 2 || w[1].size() != 4) return fail("chunk takes a four-character id, then its bytes in hex");
      ExtraChunk chunk{w[1], {}};
      for (size_t i = 2; i < w.size(); ++i) {
        char* end = nullptr;
        // Bytes are read in base 16 with or without a leading zero: "1f" becomes 31. A leftover
        // character, as in "1g", leaves *end non-zero and fails the line.
        const long byte = std::strtol(w[i].c_str(), &end, 16);
        if (*end || byte < 0 || byte > 255) return fail("chunk bytes are hex, 00 to ff");
        chunk.bytes.push_back(static_cast<uint8_t>(byte));
      }
      sound.chunks.push_back(chunk);
    } else if (key == "dcblock") {
      if (!one(w, "Hz", value) || value < 0 || value >= 1000) return fail("dcblock takes a frequency below 1 kHz, or 0");
      sound.dcBlockHz = value;
    } else if (key == "silence") {
      // Zero is refused because it is the field's default and means that no silence level is set.
      if (w.size() != 3 || w[1] != "below" || !Number(w[2], "dB", value) || value >= 0 || value < -90) {
        return fail("silence takes 'below' and a level in dB, -90 to below 0");
      }
      sound.silenceDb = value;
    } else if (key == "mixdrive") {
      if (!one(w, "", value) || value < 0) return fail("mixdrive takes an amount from 0");
      sound.mixDrive = value;
    } else if (key == "voice") {
      sound.voices.emplace_back();
      voice = &sound.voices.back();
    } else if (!voice) {
      // Keys for the whole sound are matched above this test and so may stand before or after a
      // voice. Everything below it uses voice without checking for null, so new voice keys belong
      // after this branch. An unknown key before the first voice also ends here.
      return fail("'" + key + "' belongs to a voice; start one with 'voice'");
    } else if (key == "wave") {
      if (w.size() < 2) return fail("wave takes sine, triangle, square, pulse, saw or noise");
      // Each wave line sets the duty afresh, so none is left over from an earlier one. A third
      // word then overrides it: "wave pulse 0.1" ends with 0.1, not 0.25.
      voice->duty = w[1] == "pulse" ? 0.25 : 0.5;  // a pulse: a narrow square, a quarter of each cycle high
      if (w[1] == "sine") voice->wave = Wave::Sine;
      else if (w[1] == "triangle") voice->wave = Wave::Triangle;
      else if (w[1] == "square" || w[1] == "pulse") voice->wave = Wave::Square;
      else if (w[1] == "saw") voice->wave = Wave::Saw;
      else if (w[1] == "noise") voice->wave = Wave::Noise;
      else return fail("unknown wave '" + w[1] + "'");
      if (w.size() == 3) {
        if (!Number(w[2], "", voice->duty) || voice->duty <= 0 || voice->duty >= 1) return fail("duty lies between 0 and 1");
      }
    } else if (key == "pitch" || key == "steps") {
      // pitch: glides between the points; steps: jumps at each point.
      std::string why;
      // Both keys fill the same path, so within a voice the later line wins; they differ only in
      // the step flag put on each point.
      if (!Points(w, key == "steps", voice->pitch, why)) return fail(why);
    } else if (key == "sweep") {
      // Applies to the filter added last, so a sweep line must follow its filter and come before
      // the next one.
      if (voice->filters.empty()) return fail("sweep moves the filter above it; there is none");
      std::string why;
      if (!Points(w, false, voice->filters.back().sweep, why)) return fail(why);
      for (const PitchPoint& p : voice->filters.back().sweep) {
        // 5512 Hz is just under half of the 11025 Hz sample rate, the highest frequency such
        // samples can carry. The fixed corner of a filter is held to the same limit.
        if (p.hz >= 5512) return fail("a filter stays below 5512 Hz");
      }
    } else if (key == "note") {
      // The attack must be above 0 because a noteAttackMs of 0 means that the voice has no note
      // envelope.
      if (w.size() != 4 || !Number(w[1], "ms", voice->noteAttackMs) || !Number(w[2], "ms", voice->noteDecayMs) ||
          !Number(w[3], "ms", voice->noteReleaseMs) || voice->noteAttackMs <= 0)
        return fail("note takes the attack (above 0), decay and release of each step's note");
    } else if (key == "drive") {
      if (!one(w, "", voice->drive) || voice->drive < 0) return fail("drive takes an amount from 0");
    } else if (key == "harmonics") {
      // Levels start at partial 2: "harmonics 0.5 0.25" gives partial 2 half and partial 3 a
      // quarter. The key alone empties the list.
      voice->harmonics.clear();
      for (size_t i = 1; i < w.size(); ++i) {
        if (!Number(w[i], "", value)) return fail("harmonics takes levels");
        voice->harmonics.push_back(value);
      }
    } else if (key == "trill") {
      if (w.size() != 3 || !Number(w[1], "Hz", voice->trillHz) || !Number(w[2], "cents", voice->trillCents) ||
          voice->trillHz <= 0)
        return fail("trill takes the notes a second and the interval in cents");
    } else if (key == "vibrato" || key == "tremolo") {
      double rate = 0, depth = 0;
      // The depth is in cents for a vibrato but a bare number for a tremolo, so "tremolo 6Hz
      // 20cents" fails.
      if (w.size() != 3 || !Number(w[1], "Hz", rate) || !Number(w[2], key == "vibrato" ? "cents" : "", depth))
        return fail(key + " takes a rate and a depth");
      if (key == "vibrato") {
        voice->vibratoHz = rate;
        voice->vibratoCents = depth;
      } else {
        voice->tremoloHz = rate;
        voice->tremoloDepth = depth;
      }
    } else if (key == "lowpass" || key == "highpass" || key == "bandpass") {
      // Q stays at 0.707 unless a third word replaces it. The filter joins the voice only after
      // both values pass, and its place in the list is the order of application.
      Filter f{key == "lowpass" ? FilterKind::LowPass : key == "highpass" ? FilterKind::HighPass : FilterKind::BandPass,
               0, 0.707, {}};
      if (w.size() < 2 || w.size() > 3 || !Number(w[1], "Hz", f.hz) || f.hz <= 0 || f.hz >= 5512)
        return fail(key + " takes a frequency below 5512 Hz and an optional Q");
      if (w.size() == 3 && (!Number(w[2], "", f.q) || f.q <= 0)) return fail("Q is above 0");
      voice->filters.push_back(f);
    } else if (key == "level") {
      if (!one(w, "", voice->level)) return fail("level takes a number");
    } else if (key == "start") {
      if (!one(w, "ms", voice->startMs)) return fail("start takes a time");
    } else if (key == "stop") {
      if (!one(w, "ms", voice->stopMs)) return fail("stop takes a time");
    } else if (key == "attack") {
      if (!one(w, "ms", voice->attackMs)) return fail("attack takes a time");
    } else if (key == "hold") {
      if (!one(w, "ms", voice->holdMs)) return fail("hold takes a time");
    } else if (key == "decay") {
      if (!one(w, "ms", voice->decayMs)) return fail("decay takes a time");
    } else if (key == "release") {
      if (!one(w, "ms", voice->releaseMs)) return fail("release takes a time");
    } else {
      return fail("unknown key '" + key + "'");
    }
  }
  // These messages carry the number of the last line, since the fault lies in no single line. An
  // id of -1 and a sample count of 0 are the defaults and show that the key never came.
  if (sound.id < 0) return fail("no 'sound <id>' line");
  if (sound.samples <= 0) return fail("no 'samples <count>' line");
  if (sound.voices.empty()) return fail("no voice");
  for (const Voice& v : sound.voices) {
    // Checked only now because wave and pitch may come in either order within a voice. A voice
    // without a wave line is a sine and needs a pitch too.
    if (v.wave != Wave::Noise && v.pitch.empty()) return fail("a tonal voice needs a pitch");
  }
  return true;
}
