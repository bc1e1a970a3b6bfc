#pragma once

class TForm1;

// How long a test lets a batch run before it counts it as never told; never reached when all is
// well, and long enough for a sanitizer's build on a busy machine.
constexpr int kBatchToldPatience = 30000;

// Lets the windows run until the batch or the undo that `form` runs has been told: the list read
// again and its messages shown, ВЫПОЛНИТЬ drawn raised. At once when none runs: a batch of a few
// files is told before its click returns, a longer one goes on beside the windows after it. False
// when the batch has not been told within `ms`.
[[nodiscard]] bool BatchTold(TForm1* form, int ms = kBatchToldPatience);
