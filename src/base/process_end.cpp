#include "base/process_end.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace process {

void endSkippingStatics(int exitCode) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

}  // namespace process
