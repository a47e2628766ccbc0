/*
 * Reads the user's machines from a TOML file and merges sets of machine parts. read_machines
 * parses the file and hands each top-level table to machine_of, which converts its keys and checks
 * the result against the built-in machine it starts from. The helpers report a bad entry by
 * throwing a Refusal, which read_machines catches and prints with the path and line. One bad entry
 * refuses the whole file, so callers get either every machine or none.
 */
#include "strokefont/machines_file.h"

#include <sys/stat.h>

#include <toml++/toml.h>
#include <cerrno>
#include <cstdlib>

#include "strokefont/common.h"

namespace strokefont {

namespace {

// What is wrong with a key, said with the file and the line.
struct Refusal {
  std::string message;
  // A copy, because the parsed table is already destroyed when read_machines catches the refusal.
  toml::source_region where;
};

// value_exact converts nothing, so a number or a boolean is refused rather than turned into text.
std::string text_of(const toml::node& v, const std::string& key) {
  if (const auto s = v.value_exact<std::string>()) return *s;
  throw Refusal{
      key + ": is not a string" + (key == "machine" || key == "description" ? "" : " of G-code"),
      v.source()};
}

double number_of(const toml::node& v, const std::string& key) {
  // Unlike value_exact, this also takes a TOML integer, so feed = 1000 works as well as 1000.0.
  if (const auto n = v.value<double>()) return *n;
  throw Refusal{key + ": is not a number", v.source()};
}

// A table without a "machine" key keeps the default base of UserMachine. The parts are checked
// only after the loop, because they are judged against the base and its key may come after theirs.
UserMachine machine_of(const std::string& name, const toml::table& t) {
  UserMachine m;
  m.name = name;
  draw::MachineParts& p = m.parts;
  for (const auto& [k, v] : t) {
    const std::string key(k.str());
    if (key == "machine") {
      m.base = text_of(v, key);
      // The null test has to come first, as the second half dereferences the machine found. HPGL
      // machines are refused along with unknown names.
      if (!draw::builtin_machine(m.base) || draw::builtin_machine(m.base)->hpgl)
        throw Refusal{"machine: \"" + m.base + "\" is not a built-in G-code machine", v.source()};
    } else if (key == "description") {
      m.description = text_of(v, key);
    } else if (key == "pen-up") {
      p.pen_up = text_of(v, key);
    } else if (key == "pen-down") {
      p.pen_down = text_of(v, key);
    } else if (key == "preamble") {
      p.preamble = text_of(v, key);
    } else if (key == "postamble") {
      p.postamble = text_of(v, key);
    } else if (key == "dwell") {
      p.dwell = number_of(v, key);
    } else if (key == "power") {
      p.power = number_of(v, key);
    } else if (key == "feed") {
      p.feed = number_of(v, key);
    } else if (key == "travel-feed") {
      p.travel_feed = number_of(v, key);
    } else if (key == "inch") {
      // The type is tested first because value_or would quietly read a string such as "yes" as
      // false.
      if (!v.is_boolean()) throw Refusal{"inch: is not true or false", v.source()};
      p.inch = v.value_or(false);
    } else {
      throw Refusal{key +
                        ": unknown key (machine, description, pen-up, pen-down, dwell, power, "
                        "feed, travel-feed, preamble, postamble, inch)",
                    k.source()};
    }
  }
  // A part out of its range is refused here, with its line, not at the first plot.
  const auto checked = draw::with_parts(*draw::builtin_machine(m.base), p);
  if (!checked.ok()) {
    // The file's keys are the options' names without their dashes.
    const std::string key = option_name(checked.error().parameter);
    // The parameter at fault may not be written in this table; the refusal then points to the
    // table itself instead of a key.
    const toml::node* at = t.get(key);
    throw Refusal{
        checked.error().text([](const fontfile::Mention& m) { return option_name(m.parameter); }),
        at ? at->source() : t.source()};
  }
  return m;
}

}  // namespace

// Works on its own copy, so the caller's string is unchanged: travel_feed comes back as
// travel-feed.
std::string option_name(std::string setting) {
  for (char& c : setting)
    if (c == '_') c = '-';
  return setting;
}

std::string machines_path() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // An XDG_CONFIG_HOME that is set but empty counts as unset.
  const std::string dir = xdg && *xdg ? xdg : std::string(home ? home : "") + "/.config";
  return dir + "/skrib/machines.toml";
}

std::optional<std::vector<UserMachine>> read_machines() {
  const std::string path = machines_path();
  struct stat st {};
  // Only a file that does not exist means "no machines", an empty list. On another stat failure
  // the read is still tried, and if that fails the result is std::nullopt, which callers must tell
  // apart from the empty list.
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return std::vector<UserMachine>();
  const auto text = read_text_file(path);
  if (!text) return std::nullopt;
  std::vector<UserMachine> out;
  try {
    const toml::table root = toml::parse(*text, path);
    for (const auto& [k, v] : root) {
      const std::string name(k.str());
      if (!v.is_table())
        throw Refusal{name + ": a machine is a table, [" + name + "], of option names", k.source()};
      // A name that is already built in is refused, so a user's table cannot stand in for a
      // built-in machine.
      if (draw::builtin_machine(name))
        throw Refusal{name + ": is a built-in machine; give yours another name", k.source()};
      out.push_back(machine_of(name, *v.as_table()));
    }
  } catch (const toml::parse_error& e) {
    error(path + ":" + std::to_string(e.source().begin.line),
          std::string(e.description()) + "; the file does not parse as TOML");
    return std::nullopt;
  } catch (const Refusal& r) {
    error(path + ":" + std::to_string(r.where.begin.line), r.message);
    return std::nullopt;
  }
  return out;
}

// Starts from a and replaces just the parts that b sets: with a feed in a and only a dwell in b,
// the result has both. A new field of MachineParts needs its own line here, or b's value for it is
// dropped.
draw::MachineParts over(const draw::MachineParts& a, const draw::MachineParts& b) {
  draw::MachineParts m = a;
  auto take = [](auto& into, const auto& from) {
    if (from) into = from;
  };
  take(m.pen_up, b.pen_up);
  take(m.pen_down, b.pen_down);
  take(m.dwell, b.dwell);
  take(m.power, b.power);
  take(m.feed, b.feed);
  take(m.travel_feed, b.travel_feed);
  take(m.preamble, b.preamble);
  take(m.postamble, b.postamble);
  take(m.inch, b.inch);
  return m;
}

}  // namespace strokefont
