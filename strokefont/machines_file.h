// The user's own machines: $XDG_CONFIG_HOME/skrib/machines.toml (~/.config when it is not
// set), a table a machine, its keys the names of plot's options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "draw/machines.h"

namespace strokefont {

struct UserMachine {
  std::string name;
  std::string base = draw::kDefaultMachine;  // the built-in machine it starts from ("machine")
  std::string description;
  draw::MachineParts parts;
};

std::string machines_path();
// A setting's name as the option and the file's key: letter_spacing is letter-spacing.
std::string option_name(std::string setting);
// The file's machines, none when there is no file; std::nullopt after saying what is wrong,
// with the file, the line and the key.
std::optional<std::vector<UserMachine>> read_machines();
// `later`'s parts over `earlier`'s.
draw::MachineParts over(const draw::MachineParts& earlier, const draw::MachineParts& later);

}  // namespace strokefont
