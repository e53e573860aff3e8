#pragma once

namespace platform {

// True when the program runs with administrator rights (as the superuser).
bool IsUserAnAdmin();

} // namespace platform
