// libFuzzer target: the setup-file reader on any bytes, against its contract (contracts.h).
#include "contracts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckSetupFileContract(data, size);
    return 0;
}
