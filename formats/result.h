// The error type of every layer lives in fontfile (fontfile/result.h); the formats layer names
// it as its own, so that its calls read formats::Result.
#pragma once

#include "fontfile/result.h"

namespace formats {

using fontfile::caught;
using fontfile::Done;
using fontfile::Error;
using fontfile::fail;
using fontfile::flag;
using fontfile::Mention;
using fontfile::Result;
using fontfile::Says;
using fontfile::setting;
using fontfile::Status;

}  // namespace formats
