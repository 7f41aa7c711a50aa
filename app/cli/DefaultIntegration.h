#pragma once
// The integration a command uses when it is given no method.

#include "core/Channel.h"

namespace corv::cli {

// The channel's integration parameters as a fresh channel has them, with
// integration on. Every command that integrates a file without a method
// starts from here (before it reads the file, so the load integrates), so
// `integrate`, `signature`, `picture`, `calc`, `smooth` and `combine` find
// the same peaks in the same run.
void UseDefaultIntegration(Channel& channel);

}  // namespace corv::cli
