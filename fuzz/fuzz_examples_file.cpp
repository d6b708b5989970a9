// libFuzzer target: the examples-file reader on any text, against its contract (contracts.h).
#include "contracts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckExamplesFileContract(data, size);
    return 0;
}
