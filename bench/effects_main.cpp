// Effects benchmark: throughput of every Sonoforge effect on one core, in M samples per second of
// CPU time.
#include "bench/BenchSupport.h"
#include "platform/com/com.h"

// The effect classes come with their module (object map and locks) from the Sonoforge objects.

int main(int argc, char** argv)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bench::MeasureCpuTime();
    int rc = bench::RunAll(argc, argv);
    CoUninitialize();
    return rc;
}
