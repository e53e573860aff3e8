#pragma once

#include <functional>

class TFormKivch;

// An extraction asked for while the browser is still opening a location (an archive's listing,
// its password, the TAR inside a compressed archive) waits for the opening to end, then runs on
// the archive as listed. Started inside the opening it would find no listing yet, and its own
// runs would cut into the opening's.

// True while an opening is under way.
bool OpeningUnderWay(TFormKivch& form);

// False when nothing is being opened: the caller goes on at once. Else request is kept and run
// once the opening has ended, in the order asked, and true is returned. Requests wait only for
// the location that was being opened: when the opening ends elsewhere (it failed, or the user
// went on), they are dropped.
bool WaitForOpening(TFormKivch& form, std::function<void(TFormKivch&)> request);
