// Checks of option values that every subcommand shares, with messages in plain numbers.
#pragma once

#include <CLI/CLI.hpp>

namespace strokefont {

// A finite number from lo to hi: "0 is outside 0.01..64" rather than a range of 300 digits, and
// nan and inf refused by name.
CLI::Validator number_in(double lo, double hi);

}  // namespace strokefont
