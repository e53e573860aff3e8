#pragma once

#include "create/CreateCommand.h"

#include <cstdint>

namespace create {

// lpaq8, paq8o or zpaq by the "PAQ version" choice.
int BuildPaqArchiveCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out);

// 0 when the inputs are below the limits, -1 otherwise: each row and their sum, or with separate
// archives only the row of the scope.
int CheckInputSizeLimits(const CreateInputs& in, int64_t maxPerItem, int64_t maxTotal,
                         const std::string& scope);

// lpaq8 reads at most 2 GiB less 1024 bytes.
inline constexpr int64_t kLpaqSizeLimit = 2147482624;

} // namespace create
