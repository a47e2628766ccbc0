// The libraries' one way to run independent jobs on threads lives in fontfile
// (fontfile/parallel.h); formats names it as its own.
#pragma once

#include "fontfile/parallel.h"

namespace formats {

using fontfile::for_each_job;

}  // namespace formats
