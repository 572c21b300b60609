#pragma once

#include <memory>
#include <string>

#include "checks/report.h"

namespace Tarvelin::Testing {

// Twelve rows, the first three with a remedy that opens a page: longer than the list.
inline std::shared_ptr<const Report> LongReport() {
  auto report = std::make_shared<Report>();
  const Fix remedies[] = {Fix::WindowsUpdate, Fix::CoreIsolation, Fix::AppsSettings};
  for (int i = 0; i < 12; ++i) {
    report->Items.push_back({L"項目 " + std::to_wstring(i), Level::Warn, L"第一行說明\n第二行說明\n第三行說明",
                             i < 3 ? remedies[i] : Fix::None});
  }
  return report;
}

// Two rows without remedies: the list fits, and the only buttons are the footer's two.
inline std::shared_ptr<const Report> ShortReport() {
  auto report = std::make_shared<Report>();
  report->Items.push_back({L"Windows 版本", Level::Pass, L"Windows 11 專業版", Fix::None});
  report->Items.push_back({L"記憶體", Level::Pass, L"32 GB", Fix::None});
  return report;
}

} // namespace Tarvelin::Testing
