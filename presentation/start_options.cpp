#include "presentation/start_options.h"

StartOptions& CurrentStartOptions()
{
    static StartOptions options;
    return options;
}
