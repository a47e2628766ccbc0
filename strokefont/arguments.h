// Checks of option values that every subcommand shares, with messages in plain numbers.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>

namespace strokefont {

// A number, "big is not a number" rather than the parser's words, for an option whose range
// the job it is given to checks; `what`, when given, follows: "10mm is not a number: WHAT".
CLI::Validator a_number(const std::string& what = "");

// A finite number from lo to hi: "0 is outside 0.01..64" rather than a range of 300 digits, and
// nan and inf refused by name.
CLI::Validator number_in(double lo, double hi);

// A whole number from lo to hi, for options read into integers: "1.5 is not a whole number;
// give one in 1..100" where the parser would only say that it could not convert the value.
CLI::Validator whole_number_in(int64_t lo, int64_t hi);

}  // namespace strokefont
