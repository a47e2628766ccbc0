// The machines plot writes for, by name: what each controller needs to draw with a pen, a servo
// or a laser, and the parts a user may set one by one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/result.h"

namespace draw {

// The parts of a machine that options set; each unset one is the machine's own.
struct MachineParts {
  // Commands, their lengths and feeds in mm whatever the file's unit; "\n" starts another line.
  std::optional<std::string> pen_up, pen_down;
  std::optional<double> dwell;              // s after each pen move
  std::optional<double> power;              // a laser's S
  std::optional<double> feed, travel_feed;  // mm/min
  std::optional<std::string> preamble, postamble;
  std::optional<bool> inch;
};

struct Machine {
  std::string name;
  std::string description;
  bool hpgl = false;  // an HPGL plotter; else a G-code controller
  std::string pen_up, pen_down;
  double dwell = 0;
  std::string dwell_word = "G4 P";  // GRBL's and LinuxCNC's P is in seconds, Marlin's S
  // A laser's pen-down command before its power ("M4 S"), or empty for a pen.
  std::string laser_on;
  double power = 0;
  double feed = 1000;
  double travel_feed = 0;  // 0: travel at the rapid rate, as G0
  std::string preamble;
  std::string postamble = "M2";
  bool inch = false;
  std::vector<std::string> notes;  // said in the file's comments
};

// grbl-pen (the default), grbl-servo, grbl-laser, marlin-servo, marlin-laser, hpgl-pen.
const std::vector<Machine>& builtin_machines();
const Machine* builtin_machine(std::string_view name);
inline constexpr const char* kDefaultMachine = "grbl-pen";

// The machine with the parts set; a part's error names it ("dwell", "power").
formats::Result<Machine> with_parts(Machine m, const MachineParts& parts);

}  // namespace draw
