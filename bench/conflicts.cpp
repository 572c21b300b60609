// Cost of the conflict check against the size of the installed-programs lists.
// Run with scripts/bench.sh conflicts; the figures per entry should stay flat.
#include "checks/conflicts.h"
#include "support/registry_fixture.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace Tarvelin;
using Clock = std::chrono::steady_clock;

namespace {

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Median time of one CheckConflicts call over `entries` uninstall entries spread over the three lists.
void Measure(int entries) {
  Testing::RegistryFixture registry;
  const std::wstring lists[] = {
      Testing::RegistryFixture::LocalMachine(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"),
      Testing::RegistryFixture::LocalMachine32(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"),
      Testing::RegistryFixture::CurrentUser(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall")};
  Clock::time_point setupStart = Clock::now();
  for (int i = 0; i < entries; ++i) {
    wchar_t number[8];
    swprintf(number, 8, L"%05d", i);
    // Mostly ordinary names, an emulator now and then, some values that are not text.
    std::wstring key = lists[i % 3] + L"\\P" + number;
    if (i % 10 == 9)
      registry.Scratch().SetDword(key, L"DisplayName", i);
    else
      registry.Scratch().SetText(key, L"DisplayName",
                                 (i % 50 == 7 ? L"Nox " : L"Program Package ") + std::wstring(number));
  }
  double setup = Milliseconds(Clock::now() - setupStart);

  std::vector<double> runs;
  size_t rows = 0;
  for (int run = 0; run < 7; ++run) {
    Clock::time_point start = Clock::now();
    rows = Probe::CheckConflicts().size();
    runs.push_back(Milliseconds(Clock::now() - start));
  }
  std::sort(runs.begin(), runs.end());
  double median = runs[runs.size() / 2];
  std::printf("%6d entries: CheckConflicts median %9.3f ms (min %9.3f, max %9.3f) = %7.2f us/entry; %zu row(s); "
              "setup %.0f ms\n",
              entries, median, runs.front(), runs.back(), median * 1000.0 / entries, rows, setup);
}

} // namespace

int main() {
  for (int entries : {100, 1000, 10000})
    Measure(entries);
  return 0;
}
