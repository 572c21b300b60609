/*
 * Tests the embedded icon set and Gfx's SVG icon path. IconSet stores each icon's file text and
 * finds it by exact name, and DocumentText drops a byte-order mark and anything before the first
 * "<svg". LoadIconDocument keeps that text in IconTexts, swaps currentColor for the requested
 * colour and builds a 24x24 document. DrawIcon caches documents per name and colour, scales each
 * into its square and resets the transform. Device loss drops only the documents, which are
 * rebuilt from the cached text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "gfx/fake_com.h"
#include "gfx/gfx.h"
#include "gfx/hidden_window.h"
#include "gfx/icon_set.h"
#include "platform/d2d1_svg.h"

namespace Tarvelin {
namespace {

using Testing::FakeBrush;
using Testing::FakeCom;
using Testing::FakeDeviceContext5;
using Testing::FakeTarget;
using Testing::Plant;

// The icon file as installed by the build from the pinned package.
std::string PackageFile(std::wstring_view name) {
  // The folder comes from the build; a path starting with '/' gets the Z: drive prefixed so the
  // Windows file API can open it.
  const std::string folder = TARVELIN_ICON_FILES_DIR;
  std::string path = folder.starts_with("/") ? "Z:" : ""; // the build folder as Wine sees it
  path.append(folder).append("/").append(name.begin(), name.end()).append(".svg");
  std::ifstream file(path, std::ios::binary);
  // A missing file fails the test yet still returns an empty string, which callers reject.
  EXPECT_TRUE(file.good()) << path;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Replaces every occurrence, resuming the search after the inserted text so a replacement
// containing from is not replaced again: "a" to "aa" in "a" gives "aa", not an endless loop.
std::string Replaced(std::string text, const std::string &from, const std::string &to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Counts overlapping matches, since the search resumes one character after each: "aaa" contains
// "aa" twice.
size_t Occurrences(const std::string &text, const std::string &part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// A Gfx drawing on stand-ins that support SVG documents.
struct IconFixture : testing::Test {
  FakeTarget target;
  FakeBrush brush;
  FakeDeviceContext5 context;
  Gfx gfx;

  IconFixture() { Plant(gfx, target, brush, &context); }
  // Has Gfx give back the planted fakes before any member is destroyed.
  ~IconFixture() override { gfx.DiscardDeviceResources(); }
};

TEST(IconSet, EveryIconIsEmbeddedByteForByte) {
  // Each of the 108 listed icons must match its package file byte for byte, so the embedded set
  // and the files cannot drift apart unnoticed.
  ASSERT_EQ(IconSet::Names().size(), 108u);
  for (std::wstring_view name : IconSet::Names()) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    const std::optional<std::string_view> stored = IconSet::Find(name);
    ASSERT_TRUE(stored.has_value());
    const std::string file = PackageFile(name);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(*stored, file);
  }
}

// Names match exactly: case changes, prefixes, a trailing space and the empty name all miss.
TEST(IconSet, LookupIsByTheExactName) {
  const std::pair<const wchar_t *, bool> cases[] = {
      {L"circle-check", true},
      {L"x", true},
      {L"Circle-Check", false},
      {L"CIRCLE-CHECK", false},
      {L"icon.circle-check", false},
      {L"circle-check ", false},
      {L"", false},
      {L"no-such-icon", false},
      {L"gauge-circle", true},
  };
  for (const auto &[name, present] : cases) {
    SCOPED_TRACE(testing::Message() << name);
    EXPECT_EQ(IconSet::Find(name).has_value(), present);
  }
}

// One leading byte-order mark is dropped. If "<svg" then occurs, the text starts there so a
// leading comment goes; otherwise the rest is kept whole.
TEST(IconSet, DocumentTextSkipsAByteOrderMarkAndTheCommentBeforeTheDocument) {
  const std::pair<std::string, std::wstring> cases[] = {
      {"<!-- licence -->\n<svg a=\"1\"/>\n", L"<svg a=\"1\"/>\n"},
      {"\xEF\xBB\xBF<!-- licence -->\n<svg/>\n", L"<svg/>\n"},
      {"\xEF\xBB\xBF<svg/>", L"<svg/>"},
      // Without a document to cut at, only the mark itself goes.
      {"\xEF\xBB\xBFplain", L"plain"},
      {"\xEF\xBB\xBF", L""},
      {"", L""},
      // Only one mark, and only at the start, is a byte-order mark; later ones are text.
      {"\xEF\xBB\xBF\xEF\xBB\xBFplain", L"\uFEFFplain"},
      {"plain\xEF\xBB\xBF", L"plain\uFEFF"},
      {"<svg/><svg/>", L"<svg/><svg/>"},
      {"<SVG/>\n<svg/>", L"<svg/>"}, // the cut is case-sensitive
      {"no document", L"no document"},
      {"<!-- \xE6\xAA\xA2 -->\n<svg>\xE6\xAA\xA2</svg>", L"<svg>檢</svg>"},
  };
  for (const auto &[stored, text] : cases) {
    SCOPED_TRACE(testing::PrintToString(stored));
    EXPECT_EQ(IconSet::DocumentText(stored), text);
  }
}

// Every currentColor becomes the colour as uppercase #RRGGBB, so 0x60a5fa gives "#60A5FA", and the
// viewport is 24x24. Icons with two occurrences catch a replacement that stops after the first.
TEST_F(IconFixture, DocumentIsTheStoredSvgRecolouredEverywhere) {
  struct Case {
    const wchar_t *Name;
    int32_t Colour;
    const char *ColourText;
    size_t Occurrences;
  };
  const Case cases[] = {
      {L"key-round", 0x0F1216, "#0F1216", 2},
      {L"tag", 0x000000, "#000000", 2},
      {L"circle-check", 0x22C55E, "#22C55E", 1},
      {L"info", 0x60a5fa, "#60A5FA", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Name);
    const std::string file = PackageFile(c.Name);
    const std::string document = file.substr(file.find("<svg"));
    // Checked on the package file first, so a changed icon fails here rather than as a puzzling
    // text mismatch.
    ASSERT_EQ(Occurrences(document, "currentColor"), c.Occurrences);

    ID2D1SvgDocument *made = gfx.LoadIconDocument(c.Name, c.Colour);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(context.StreamTexts.back(), Replaced(document, "currentColor", c.ColourText));
    EXPECT_EQ(context.Viewports.back().width, 24.0f);
    EXPECT_EQ(context.Viewports.back().height, 24.0f);
    // The cached text starts at the document and still says currentColor.
    EXPECT_EQ(gfx.IconTexts.at(c.Name), std::wstring(document.begin(), document.end()));
    EXPECT_EQ(context.Streams.back()->Release(), 0u); // LoadIconDocument let go of its stream
    context.Streams.pop_back();
    made->Release();
  }
  EXPECT_TRUE(gfx.IconDocuments.empty()); // only DrawIcon fills the document cache
}

// The first two draws share one blue document and the third builds a green one. Each draw records
// a scaling transform and then the identity, six transforms in all. The scale is size over 24: 16
// gives 2/3 and 48 gives 2.
TEST_F(IconFixture, DrawIconCachesPerNameAndColourAndScalesIntoItsSquare) {
  gfx.DrawIcon(L"info", 0x60A5FA, 10, 20, 24);
  gfx.DrawIcon(L"info", 0x60A5FA, 50, 60, 16); // same document, other place and size
  gfx.DrawIcon(L"info", 0x22C55E, 0, 0, 48);   // another colour, another document

  ASSERT_EQ(context.Documents.size(), 2u);
  ASSERT_EQ(gfx.IconDocuments.size(), 2u);
  EXPECT_EQ(gfx.IconTexts.size(), 1u);
  ID2D1SvgDocument *blue = context.Documents[0]->As<ID2D1SvgDocument>();
  ID2D1SvgDocument *green = context.Documents[1]->As<ID2D1SvgDocument>();
  EXPECT_EQ((gfx.IconDocuments[{L"info", 0x60A5FA}]), blue);
  EXPECT_EQ((gfx.IconDocuments[{L"info", 0x22C55E}]), green);
  EXPECT_EQ(context.Drawn, (std::vector<ID2D1SvgDocument *>{blue, blue, green}));

  struct Placed {
    float Scale, X, Y;
  };
  const Placed placed[] = {{1.0f, 10, 20}, {16.0f / 24.0f, 50, 60}, {2.0f, 0, 0}};
  ASSERT_EQ(target.Transforms.size(), 6u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const D2D1_MATRIX_3X2_F &drawn = target.Transforms[2 * i];
    EXPECT_EQ(drawn._11, placed[i].Scale);
    EXPECT_EQ(drawn._12, 0.0f);
    EXPECT_EQ(drawn._21, 0.0f);
    EXPECT_EQ(drawn._22, placed[i].Scale);
    EXPECT_EQ(drawn._31, placed[i].X);
    EXPECT_EQ(drawn._32, placed[i].Y);
    const D2D1_MATRIX_3X2_F &after = target.Transforms[2 * i + 1];
    EXPECT_EQ(after._11, 1.0f);
    EXPECT_EQ(after._12, 0.0f);
    EXPECT_EQ(after._21, 0.0f);
    EXPECT_EQ(after._22, 1.0f);
    EXPECT_EQ(after._31, 0.0f);
    EXPECT_EQ(after._32, 0.0f);
  }
}

// Unknown names, including a case variant of a real one, draw nothing and cache nothing, so every
// later draw looks them up again.
TEST_F(IconFixture, UnknownNamesDrawAndCacheNothingAndAreLookedUpAgain) {
  for (const wchar_t *name : {L"no-such-icon", L"Info", L"no-such-icon"})
    gfx.DrawIcon(name, 0x60A5FA, 0, 0, 16);
  EXPECT_TRUE(context.StreamTexts.empty());
  EXPECT_TRUE(context.Drawn.empty());
  EXPECT_TRUE(target.Transforms.empty());
  EXPECT_TRUE(gfx.IconTexts.empty());
  EXPECT_TRUE(gfx.IconDocuments.empty());
  EXPECT_EQ(gfx.LoadIconDocument(L"no-such-icon", 0), nullptr);
}

// When the context refuses the document, nothing is drawn or cached but the text stays in
// IconTexts. The second draw therefore tries again with a second stream.
TEST_F(IconFixture, DocumentThatCannotBeBuiltKeepsOnlyTheTextAndIsTriedAgain) {
  context.CreateResult = E_INVALIDARG;
  gfx.DrawIcon(L"power", 0xE6E9EE, 0, 0, 16);
  gfx.DrawIcon(L"power", 0xE6E9EE, 0, 0, 16);
  EXPECT_EQ(context.StreamTexts.size(), 2u);
  EXPECT_TRUE(gfx.IconDocuments.empty());
  EXPECT_TRUE(context.Drawn.empty());
  EXPECT_TRUE(target.Transforms.empty());
  EXPECT_EQ(gfx.IconTexts.count(L"power"), 1u);
  for (IStream *stream : context.Streams)
    EXPECT_EQ(stream->Release(), 0u); // released on the failure path too
  context.Streams.clear();
}

// Device loss releases both documents and keeps the text. The test then overwrites IconTexts, so
// the rebuilt document shows it came from the cache, not from the stored icon.
TEST_F(IconFixture, DeviceLossDropsDocumentsAndRebuildsThemFromTheCachedText) {
  gfx.DrawIcon(L"copy", 0xE6E9EE, 0, 0, 16);
  gfx.DrawIcon(L"copy", 0x3B82F6, 0, 0, 16);
  ASSERT_EQ(context.Documents.size(), 2u);

  target.Result = static_cast<HRESULT>(0x8899000C);
  gfx.EndFrame();
  EXPECT_TRUE(gfx.IconDocuments.empty());
  EXPECT_EQ(context.Documents[0]->Releases, 1);
  EXPECT_EQ(context.Documents[1]->Releases, 1);
  ASSERT_EQ(gfx.IconTexts.count(L"copy"), 1u);

  // The next target: the document comes from IconTexts, not from the stored icon.
  FakeTarget nextTarget;
  FakeBrush nextBrush;
  FakeDeviceContext5 nextContext;
  Plant(gfx, nextTarget, nextBrush, &nextContext);
  gfx.IconTexts[L"copy"] = L"<svg id=\"cached\" stroke=\"currentColor\"/>";
  gfx.DrawIcon(L"copy", 0xE6E9EE, 0, 0, 16);
  ASSERT_EQ(nextContext.StreamTexts.size(), 1u);
  EXPECT_EQ(nextContext.StreamTexts[0], "<svg id=\"cached\" stroke=\"#E6E9EE\"/>");
  gfx.DiscardDeviceResources();
}

// With the SVG device context removed from a real target, DrawIcon loads and caches nothing, yet
// other drawing in the same frame still succeeds.
TEST(Icons, WithoutSvgSupportNothingIsDrawnOrCached) {
  Testing::HiddenWindow window;
  Gfx gfx;
  gfx.EnsureTarget(window.Handle(), 200, 200, 96.0f);
  ASSERT_NE(gfx.Target, nullptr);
  if (gfx.DeviceContext5) { // a system with SVG support: take it away
    gfx.DeviceContext5->Release();
    gfx.DeviceContext5 = nullptr;
  }
  gfx.BeginFrame(0x0F1216);
  gfx.DrawIcon(L"circle-check", 0x22C55E, 4, 4, 24);
  gfx.DrawIcon(L"no-such-icon", 0x22C55E, 4, 4, 24);
  gfx.FillRect(0, 0, 10, 10, 0xEF4444, 1.0f); // everything else still draws
  EXPECT_EQ(gfx.Target->EndDraw(nullptr, nullptr), S_OK);
  EXPECT_TRUE(gfx.IconTexts.empty());
  EXPECT_TRUE(gfx.IconDocuments.empty());
}

// Levels 0 to 3 each get their own colour and icon. Values such as 4, -1 and INT32_MIN fall back
// to the level-1 pair, and every icon named must exist in the set.
TEST(Icons, LevelLook) {
  struct Case {
    int32_t Level;
    int32_t Colour;
    const wchar_t *Icon;
  };
  const Case cases[] = {
      {0, 0x22C55E, L"circle-check"}, {1, 0x60A5FA, L"info"}, {2, 0xF59E0B, L"triangle-alert"},
      {3, 0xEF4444, L"circle-x"},     {4, 0x60A5FA, L"info"}, {-1, 0x60A5FA, L"info"},
      {INT32_MIN, 0x60A5FA, L"info"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Level);
    EXPECT_EQ(Gfx::LevelColor(static_cast<Level>(c.Level)), c.Colour);
    EXPECT_EQ(Gfx::LevelIcon(static_cast<Level>(c.Level)), c.Icon);
    EXPECT_TRUE(IconSet::Find(Gfx::LevelIcon(static_cast<Level>(c.Level))).has_value());
  }
}

} // namespace
} // namespace Tarvelin
