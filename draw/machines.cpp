/*
 * Keeps a fixed table of machine descriptions, looks one up by name, and lays a user's own parts
 * over a copy of one. The table is built at its first use and shared from then on, so lookups hand
 * out pointers into it while with_parts changes its by-value argument. Ranges are checked before a
 * part is set, so an error comes back in place of a half-changed machine.
 */
#include "draw/machines.h"

#include <cmath>

#include "draw/lengths.h"

namespace draw {

namespace {

Machine grbl(std::string name, std::string description) {
  Machine m;
  m.name = std::move(name);
  m.description = std::move(description);
  return m;
}

std::vector<Machine> make_machines() {
  std::vector<Machine> all;
  Machine pen = grbl("grbl-pen", "a pen on a Z axis: G0 Z5 up, G1 Z-0.5 F300 down");
  pen.pen_up = "G0 Z5";
  pen.pen_down = "G1 Z-0.5 F300";
  all.push_back(pen);

  Machine servo = grbl("grbl-servo", "a servo pen: M3 S30 up, M3 S90 down, a dwell after each");
  servo.pen_up = "M3 S30";
  servo.pen_down = "M3 S90";
  servo.dwell = 0.15;
  servo.preamble = "$32=0";
  servo.notes = {"laser mode off ($32=0): the spindle output drives the servo"};
  all.push_back(servo);

  Machine laser = grbl("grbl-laser", "a laser: M4 S<power> on drawing moves, M5 before travel");
  laser.pen_up = "M5";
  // pen_down below must spell laser_on followed by power, since with_parts rebuilds it that way
  // when a power is given.
  laser.laser_on = "M4 S";
  laser.power = 1000;
  laser.pen_down = "M4 S1000";
  laser.notes = {"laser mode ($32=1) assumed: the beam is off on every travel (M5)"};
  all.push_back(laser);

  Machine marlin_servo =
      grbl("marlin-servo", "a servo pen on Marlin: M280 P0 S90 up, S30 down, a dwell after each");
  marlin_servo.pen_up = "M280 P0 S90";
  marlin_servo.pen_down = "M280 P0 S30";
  marlin_servo.dwell = 0.15;
  marlin_servo.dwell_word = "G4 S";
  all.push_back(marlin_servo);

  Machine marlin_laser =
      grbl("marlin-laser", "a laser on Marlin: M3 S<power> on drawing moves, M5 before travel");
  marlin_laser.pen_up = "M5";
  marlin_laser.laser_on = "M3 S";
  marlin_laser.power = 255;
  marlin_laser.pen_down = "M3 S255";
  marlin_laser.dwell_word = "G4 S";
  all.push_back(marlin_laser);

  Machine hpgl = grbl("hpgl-pen", "an HPGL pen plotter, its speed (VS) from the feed");
  hpgl.hpgl = true;
  // The default postamble, M2, is G-code and has no place in a plotter's file.
  hpgl.postamble.clear();
  all.push_back(hpgl);
  return all;
}

}  // namespace

const std::vector<Machine>& builtin_machines() {
  static const std::vector<Machine> all = make_machines();
  return all;
}

// Names match exactly, case included. An unknown one gives null; a found one points into the
// static table, so the caller does not own it.
const Machine* builtin_machine(std::string_view name) {
  for (const Machine& m : builtin_machines())
    if (m.name == name) return &m;
  return nullptr;
}

formats::Result<Machine> with_parts(Machine m, const MachineParts& p) {
  // The first problem in this order is the one reported. The feed must lie above 0 because drawing
  // times are divided by it.
  for (auto e :
       {p.dwell ? outside_problem("dwell", *p.dwell, 0, 60) : std::nullopt,
        p.power ? outside_problem("power", *p.power, 0, 100000) : std::nullopt,
        p.feed ? outside_problem("feed", *p.feed, 0.001, 1e6) : std::nullopt,
        p.travel_feed ? outside_problem("travel_feed", *p.travel_feed, 0, 1e6) : std::nullopt})
    if (e) return *e;
  if (p.power && m.laser_on.empty())
    return formats::Error{"", "applies to a laser; " + m.name + " is not one", "power"};
  if (p.pen_up) m.pen_up = *p.pen_up;
  if (p.dwell) m.dwell = *p.dwell;
  if (p.power) m.power = *p.power;
  if (p.feed) m.feed = *p.feed;
  if (p.travel_feed) m.travel_feed = *p.travel_feed;
  if (p.preamble) m.preamble = *p.preamble;
  if (p.postamble) m.postamble = *p.postamble;
  if (p.inch) m.inch = *p.inch;
  // A power of 500 on grbl-laser makes "M4 S500"; a pen_down given outright is set after it and
  // wins.
  if (p.power) m.pen_down = m.laser_on + shown_number(m.power);
  if (p.pen_down) m.pen_down = *p.pen_down;
  return m;
}

}  // namespace draw
