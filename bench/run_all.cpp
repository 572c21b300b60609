// Times one whole run of every check, step by step: on this machine as it is, and with
// a registry of 1,000 installed programs and 100 display adapter instances.
#include "checks/conflicts.h"
#include "checks/desktop_runtime.h"
#include "checks/gpu_partitioning.h"
#include "checks/probe.h"
#include "checks/windows_edition.h"
#include "support/registry_fixture.h"

#include <objbase.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace Tarvelin;
using namespace Tarvelin::Probe;
using Tarvelin::Testing::RegistryFixture;

namespace {

// Printed in this order. Entry i must name the step given index i in kTimedSteps, since
// g_stepMicroseconds[i] is printed under kStepNames[i].
constexpr const char *kStepNames[] = {"DetectHypervisor",     "ListGpus",       "CheckWindows",
                                      "CheckPhysicalMachine", "CheckFirmware",  "CheckHyperV",
                                      "CheckGpuPartitioning", "ReadCpu",        "CheckProcessor",
                                      "ReadTotalMemory",      "CheckMemory",    "CheckDisk",
                                      "CheckDesktopRuntime",  "CheckConflicts", "EstimateConcurrentVms"};
constexpr size_t kSteps = std::size(kStepNames);

// Each Timed wrapper writes its slot. A step that a run does not call keeps the value from an
// earlier run, or zero before any run.
std::array<double, kSteps> g_stepMicroseconds;

// Wraps one step so that its wall time lands in g_stepMicroseconds[Index].
template <size_t Index, auto Step, class... Args> auto Timed(Args... args) {
  auto start = std::chrono::steady_clock::now();
  // The destructor runs after Step's result has been built, or when Step throws, so the whole call
  // is timed while Timed still returns that result directly.
  struct Record {
    std::chrono::steady_clock::time_point start;
    ~Record() {
      g_stepMicroseconds[Index] =
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
  } record{start};
  // Each Args entry that is a reference type, such as Gpus, stays a reference, so the adapter list
  // is not copied. HypervisorInfo and the integers are passed by value.
  return Step(args...);
}

using Gpus = const std::vector<Gpu> &;

// The number in each entry is the slot its time lands in and must match the name's place in
// kStepNames.
const RunSteps kTimedSteps{
    Timed<0, DetectHypervisor>,
    Timed<1, ListGpus>,
    Timed<2, CheckWindows>,
    Timed<3, CheckPhysicalMachine, HypervisorInfo>,
    Timed<4, CheckFirmware, HypervisorInfo>,
    Timed<5, CheckHyperV, HypervisorInfo>,
    Timed<6, CheckGpuPartitioning, HypervisorInfo, Gpus>,
    Timed<7, ReadCpu>,
    Timed<8, CheckProcessor, const CpuInfo &>,
    Timed<9, ReadTotalMemory>,
    Timed<10, CheckMemory, int64_t>,
    Timed<11, CheckDisk>,
    Timed<12, CheckDesktopRuntime>,
    Timed<13, CheckConflicts>,
    Timed<14, EstimateConcurrentVms, int32_t, int64_t, Gpus>,
};

// Takes a copy so sorting leaves the caller's vector alone. For an even count it returns the upper
// middle value, and it needs at least one value.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Measure(const char *title, int runs) {
  // The first run is untimed here. Its step times are overwritten by the next run.
  RunAll(kTimedSteps); // warm-up
  std::vector<std::vector<double>> steps(kSteps);
  std::vector<double> totals;
  size_t rows = 0;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    // The total also covers RunAll's own work between and around the steps.
    Report report = RunAll(kTimedSteps);
    totals.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    // The printed row count is that of the last run.
    rows = report.Items.size();
    // Step times are copied after each run, before the next one overwrites them.
    for (size_t s = 0; s < kSteps; ++s)
      steps[s].push_back(g_stepMicroseconds[s]);
  }
  std::printf("%s (median of %d runs after a warm-up, %zu rows)\n", title, runs, rows);
  for (size_t s = 0; s < kSteps; ++s)
    std::printf("  %-22s %10.1f us\n", kStepNames[s], Median(steps[s]));
  std::printf("  %-22s %10.1f us\n", "whole run", Median(totals));
}

// Fills the scratch registry with 100 display adapter instances and 1,000 uninstall entries.
void FillFixture(const RegistryFixture &fixture) {
  const std::wstring adapters = RegistryFixture::LocalMachine(
      L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}\\");
  for (int i = 0; i < 100; ++i) {
    wchar_t name[8];
    std::swprintf(name, 8, L"%04d", i);
    fixture.Scratch().SetText(adapters + name, L"DriverDesc", L"Adapter " + std::to_wstring(i));
    // Odd instances get one device ID and even ones the other, 50 each.
    fixture.Scratch().SetText(adapters + name, L"MatchingDeviceId",
                              i % 2 ? L"PCI\\VEN_10DE&DEV_2684" : L"PCI\\VEN_1B36&DEV_0100");
    // 8ull << 30 is 8,589,934,592 bytes, the same size for every instance.
    fixture.Scratch().SetQword(adapters + name, L"HardwareInformation.qwMemorySize", 8ull << 30);
  }
  const std::wstring uninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  for (int i = 0; i < 1000; ++i) {
    std::wstring key = L"{Program-" + std::to_wstring(i) + L"}";
    // i % 3 spreads the entries over the three lists: 334 under the machine list and 333 under
    // each of the others.
    std::wstring path = i % 3 == 0   ? RegistryFixture::LocalMachine(uninstall + key)
                        : i % 3 == 1 ? RegistryFixture::LocalMachine32(uninstall + key)
                                     : RegistryFixture::CurrentUser(uninstall + key);
    fixture.Scratch().SetText(path, L"DisplayName", L"Program " + std::to_wstring(i));
  }
}

} // namespace

int main() {
  // The probe thread runs in the multithreaded apartment; so does this benchmark.
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  std::printf("No root partition here, so the GPU partitioning check makes no WMI query "
              "and its wait (up to 15 s per object) does not happen.\n");
  Measure("This machine", 25);
  {
    // The fixture lives only inside these braces, so its entries apply to the second measurement
    // alone, and it is gone before CoUninitialize.
    RegistryFixture fixture;
    FillFixture(fixture);
    Measure("Registry of 1,000 installed programs and 100 adapter instances", 25);
  }
  CoUninitialize();
  return 0;
}
