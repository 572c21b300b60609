// Medians of the machine readings: the adapter list over display class keys of 10, 100
// and 1,000 driver instances, and the processor, memory and drive readings of this machine.
#include "checks/gpus.h"
#include "checks/hardware.h"
#include "support/registry_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Tarvelin;
using Tarvelin::Testing::RegistryFixture;

namespace {

// Median wall time of `runs` calls, in microseconds.
double MedianMicroseconds(int runs, const std::function<void()> &call) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    call();
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// A display class key of `count` instances: adapters of the three vendors, duplicates,
// other vendors and instances without a description, in turn.
void FillDisplayClass(const RegistryFixture &fixture, int count) {
  const std::wstring base = RegistryFixture::LocalMachine(
      L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}");
  const wchar_t *ids[] = {L"PCI\\VEN_10DE&DEV_2684&SUBSYS_16F110DE", L"PCI\\VEN_10DE&DEV_2684&SUBSYS_16F110DE",
                          L"pci\\ven_1002&dev_744c", L"PCI\\VEN_1B36&DEV_0100", L"PCI\\VEN_8086&DEV_A780"};
  for (int i = 0; i < count; ++i) {
    wchar_t name[8];
    swprintf(name, 8, L"%04d", i);
    const std::wstring key = base + L"\\" + name;
    if (i % 5 != 4) fixture.Scratch().SetText(key, L"DriverDesc", L"Adapter " + std::to_wstring(i / 5));
    fixture.Scratch().SetText(key, L"MatchingDeviceId", ids[i % 5]);
    fixture.Scratch().SetQword(key, L"HardwareInformation.qwMemorySize", 8589934592ull);
  }
}

} // namespace

int main() {
  std::printf("ListGpus over the display class key (median of 31 runs)\n");
  for (int count : {10, 100, 1000}) {
    RegistryFixture fixture;
    FillDisplayClass(fixture, count);
    size_t found = 0;
    double us = MedianMicroseconds(31, [&] { found = Probe::ListGpus().size(); });
    std::printf("  %5d subkeys: %10.1f us  (%.2f us per subkey, %zu adapters)\n", count, us, us / count, found);
  }

  std::printf("Readings of this machine (median of 101 runs)\n");
  Probe::CpuInfo cpu;
  std::printf("  ReadCpu:         %10.1f us\n", MedianMicroseconds(101, [&] { cpu = Probe::ReadCpu(); }));
  int64_t memory = 0;
  std::printf("  ReadTotalMemory: %10.1f us\n", MedianMicroseconds(101, [&] { memory = Probe::ReadTotalMemory(); }));
  size_t drives = 0;
  std::printf("  ReadFixedDrives: %10.1f us\n",
              MedianMicroseconds(101, [&] { drives = Probe::ReadFixedDrives().size(); }));
  std::printf("  (%d logical processors, %d cores, %lld bytes, %zu fixed drives)\n", cpu.LogicalProcessors, cpu.Cores,
              static_cast<long long>(memory), drives);
  return 0;
}
