// libFuzzer entry: every input must pass the checks of NewNameCheck.h; a failure stops the run with
// the reason, and libFuzzer keeps the input.
#include "NewNameCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString failure = CheckNewNameInput(QByteArrayView(data, qsizetype(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "check failed: %s\n", failure.toUtf8().constData());
        std::abort();
    }
    return 0;
}
