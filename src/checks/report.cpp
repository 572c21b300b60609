/*
 * Formats a finished Report for display and copying. WorstLevel drives both the verdict sentence
 * and whether an estimate is shown. ToPlainText stacks a header, the verdict, the optional
 * estimate line and one tagged block per row, with CRLF between lines.
 */
#include "checks/report.h"

#include <windows.h>

namespace Tarvelin {

namespace {

// Zero-padded decimal, independent of any locale.
void AppendPadded(std::wstring &out, int value, int width) {
  std::wstring digits = std::to_wstring(value);
  // Pads but never truncates: 7 at width 2 gives "07", while 123 stays "123".
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), L'0');
  out += digits;
}

} // namespace

std::wstring FormatMinute(const LocalDateTime &t) {
  std::wstring out;
  AppendPadded(out, t.Year, 4);
  out += L'-';
  AppendPadded(out, t.Month, 2);
  out += L'-';
  AppendPadded(out, t.Day, 2);
  out += L' ';
  AppendPadded(out, t.Hour, 2);
  out += L':';
  AppendPadded(out, t.Minute, 2);
  return out;
}

namespace {

const wchar_t *LevelTag(Level level) {
  switch (level) {
  case Level::Pass: return L"[通過]";
  case Level::Info: return L"[資訊]";
  case Level::Warn: return L"[注意]";
  // Fail and any value outside the three named cases share the failed tag.
  default: return L"[未通過]";
  }
}

} // namespace

LocalDateTime LocalDateTime::Now() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

Level Report::WorstLevel() const {
  Level worst = Level::Pass;
  for (const CheckItem &item : Items) {
    // Fail is final once seen, and Info never changes the result: Warn, Info, Fail gives Fail;
    // Info alone gives Pass.
    if (item.Level == Level::Fail)
      worst = Level::Fail;
    else if (item.Level == Level::Warn && worst != Level::Fail)
      worst = Level::Warn;
  }
  return worst;
}

std::wstring Report::VerdictText() const {
  switch (WorstLevel()) {
  case Level::Warn: return L"可以使用，但有幾個項目建議先處理";
  case Level::Fail: return L"這台電腦目前不符合使用條件";
  default: return L"這台電腦完全符合使用條件";
  }
}

std::wstring Report::EstimateText() const {
  // A failing report sends the reader to the red rows instead of showing a count, even when an
  // estimate exists.
  if (WorstLevel() == Level::Fail) return L"請依下方紅色項目的說明處理後，再按「重新檢測」。";
  if (!EstimateAvailable || EstimatedVmCount <= 0) return L"請參考下方各項目說明。";
  return L"預估約可同時執行 " + std::to_wstring(EstimatedVmCount) +
         L" 台虛擬機（以每台 2 核心、約 3 GB 記憶體、1 GB 顯示記憶體估算，實際依使用的程式負載而定）。";
}

std::wstring Report::ToPlainText() const {
  constexpr wchar_t kNewLine[] = L"\r\n";
  std::wstring out;
  out += L"Corvane 電腦環境檢測結果";
  out += kNewLine;
  out += L"檢測時間：" + FormatMinute(CheckTime) + L"\u3000版本：" + AppVersion;
  out += kNewLine;
  out += L"總結：" + VerdictText();
  out += kNewLine;
  // The same conditions EstimateText uses decide whether the count line is written.
  if (WorstLevel() != Level::Fail && EstimateAvailable && EstimatedVmCount > 0) {
    out += L"預估可同時執行：約 " + std::to_wstring(EstimatedVmCount) + L" 台";
    out += kNewLine;
  }
  out += kNewLine;
  for (const CheckItem &item : Items) {
    out += LevelTag(item.Level);
    out += L' ';
    out += item.Title;
    out += kNewLine;
    out += L"    ";
    for (wchar_t c : item.Detail) {
      out += c;
      // Each line feed in Detail is kept and followed by the same four-space indent, so
      // continuation lines align under the first.
      if (c == L'\n') out += L"    ";
    }
    out += kNewLine;
  }
  return out;
}

} // namespace Tarvelin
