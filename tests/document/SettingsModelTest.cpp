/*
 * Checks the settings model against an in-memory store. Loading reads every entry of SettingsTable
 * in order and falls back to a default value by value. Saving writes each value under its table
 * name and with the table's kind. The window helpers fit saved bounds into a work area. The tests
 * pass a TMemoryStore whose Values map is both what LoadSettingsValues reads and what
 * SaveSettingsValues writes, so a save followed by a load on the same store is a round trip.
 * Contrast is a fraction in TSettingsValues and per mille in the store.
 */
#include "document/SettingsModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

namespace orbelin {
namespace {

// A map-backed store for the tests; Read logs each requested name, so a test can check which
// entries a load asks for and in what order.
class TMemoryStore : public TSettingsStore {
public:
  std::map<std::string, TStoredValue> Values;
  // Mutable because Read is const yet must record each name it is asked for.
  mutable std::vector<std::string> ReadNames;

  std::optional<TStoredValue> Read(const std::string& name) const override {
    ReadNames.push_back(name);
    const auto found = Values.find(name);
    // An absent name yields nullopt, which LoadSettingsValues answers with the default for that
    // one value.
    if (found == Values.end()) return std::nullopt;
    return found->second;
  }
  void Write(const std::string& name, const TStoredValue& value) override { Values[name] = value; }
};

// Sets only the window placement; every other field keeps the default of TSettingsValues itself,
// which FirstRunGivesTheDefaults pins down.
TSettingsValues CreationDefaults() {
  TSettingsValues defaults;
  defaults.Window = {100, 80, 900, 700, false};
  return defaults;
}

TEST(SettingsModelTest, FirstRunGivesTheDefaults) {
  TMemoryStore store;
  const TSettingsValues values = LoadSettingsValues(store, CreationDefaults());
  EXPECT_EQ(values.Window.Left, 100);
  EXPECT_EQ(values.Window.Width, 900);
  EXPECT_FALSE(values.Window.Maximized);
  EXPECT_TRUE(values.ZoomHalf);
  EXPECT_FALSE(values.ForceGray);
  EXPECT_DOUBLE_EQ(values.Contrast, 0.01);
  EXPECT_EQ(values.LastSlotName[csRed], "");
  EXPECT_FALSE(values.Histogram.Show);
  EXPECT_EQ(values.Histogram.PanelHeight, 0);
  EXPECT_EQ(values.Crop.CropWidth, 0);
  EXPECT_EQ(values.Crop.ScaleBarMicrons, 10);
  EXPECT_EQ(values.Crop.ScaleBarPixels, 5);
  // Every value of the table is read, in the table's order.
  std::vector<std::string> names;
  for (const TSettingInfo& info : SettingsTable()) names.push_back(info.Name);
  EXPECT_EQ(store.ReadNames, names);
  // 34 names in all: a setting added to or dropped from the table must change this sum.
  EXPECT_EQ(names.size(), 8u + 7u + 5u + 5u + 9u);
}

TEST(SettingsModelTest, SavedValuesComeBack) {
  TSettingsValues values = CreationDefaults();
  values.Window = {-20, 40, 1500, 900, true};
  values.ZoomHalf = false;
  values.ForceGray = true;
  values.Contrast = 0.05;
  values.LastSlotName[csRed] = "GFP";
  values.LastAlgorithmChannel[daCilium] = "ARL13B";
  values.Histogram = {true, 5, 6, 300, 120};
  values.Crop = {TRect{10, 20, 510, 620}, 256, 128, true, 20, 3};
  TMemoryStore store;
  SaveSettingsValues(store, values);
  // Booleans are stored as text, and the per mille contrast turns 0.05 into 50.
  EXPECT_EQ(store.Values.at("Maximized").Text, "1");
  EXPECT_DOUBLE_EQ(store.Values.at("Contrast").Float, 50);
  // CropForm Width comes from the form rectangle: 510 - 10 = 500.
  EXPECT_EQ(store.Values.at("CropForm Width").Integer, 500);
  EXPECT_EQ(store.Values.at("Last Primary cilium").Text, "ARL13B");
  // Every value written is one of the table, of its kind.
  std::map<std::string, TSettingKind> kinds;
  for (const TSettingInfo& info : SettingsTable()) kinds[info.Name] = info.Kind;
  EXPECT_EQ(store.Values.size(), kinds.size());
  for (const auto& [name, value] : store.Values) {
    ASSERT_TRUE(kinds.contains(name)) << name;
    // Integer kinds map to integer values and float kinds to float values; every other kind is
    // stored as text.
    const TStoredValue::TType expected = kinds[name] == skInteger ? TStoredValue::svInteger
                                         : kinds[name] == skFloat ? TStoredValue::svFloat
                                                                  : TStoredValue::svText;
    EXPECT_EQ(value.Type, expected) << name;
  }

  const TSettingsValues loaded = LoadSettingsValues(store, CreationDefaults());
  EXPECT_EQ(loaded.Window.Left, -20);
  EXPECT_EQ(loaded.Window.Width, 1500);
  EXPECT_TRUE(loaded.Window.Maximized);
  EXPECT_FALSE(loaded.ZoomHalf);
  EXPECT_TRUE(loaded.ForceGray);
  EXPECT_DOUBLE_EQ(loaded.Contrast, 0.05);
  EXPECT_EQ(loaded.LastSlotName, values.LastSlotName);
  EXPECT_EQ(loaded.LastAlgorithmChannel, values.LastAlgorithmChannel);
  EXPECT_EQ(loaded.Histogram.PanelHeight, 120);
  EXPECT_EQ(loaded.Crop.FormRect, values.Crop.FormRect);
  EXPECT_EQ(loaded.Crop.CropHeight, 128);
  EXPECT_TRUE(loaded.Crop.AddScaleBar);
  EXPECT_EQ(loaded.Crop.ScaleBarPixels, 3);
}

TEST(SettingsModelTest, ContrastIsKeptInPerMille) {
  TMemoryStore store;
  // The stored number is divided by 1000: -1 loads as -0.001 and 10 as 0.01.
  store.Values["Contrast"] = TStoredValue::OfFloat(-1);
  EXPECT_DOUBLE_EQ(LoadSettingsValues(store, CreationDefaults()).Contrast, -0.001);  // "Full range"
  store.Values["Contrast"] = TStoredValue::OfFloat(10);
  EXPECT_DOUBLE_EQ(LoadSettingsValues(store, CreationDefaults()).Contrast, 0.01);
  EXPECT_DOUBLE_EQ(ContrastToStored(-0.001), -1);
  // The raw 8-byte form and text are read too.
  const double raw = 20;
  // Copies the double's bytes in host order, so the bytes value holds 20 and loads as 0.02.
  std::string bytes(sizeof raw, '\0');
  std::memcpy(bytes.data(), &raw, sizeof raw);
  store.Values["Contrast"] = {TStoredValue::svBytes, 0, 0, bytes};
  EXPECT_DOUBLE_EQ(LoadSettingsValues(store, CreationDefaults()).Contrast, 0.02);
  store.Values["Contrast"] = TStoredValue::OfText("0.5");
  EXPECT_DOUBLE_EQ(LoadSettingsValues(store, CreationDefaults()).Contrast, 0.0005);
}

TEST(SettingsModelTest, ValuesOfTheWrongKindFallBackOneByOne) {
  TMemoryStore store;
  // Each bad entry falls back to its own default while the others still load. Text that is not a
  // number, an integer out of range (2^40), a word that is not a boolean, nan, an integer where a
  // name belongs, non-positive scale bar values and bytes for a boolean all fall back. Numeric
  // text such as "17" and the word "false" are accepted.
  store.Values["Width"] = TStoredValue::OfText("wide");
  store.Values["Height"] = TStoredValue::OfInteger(int64_t{1} << 40);
  store.Values["Top"] = TStoredValue::OfText("17");
  store.Values["ZoomHalf"] = TStoredValue::OfText("false");
  store.Values["Force Gray Scale"] = TStoredValue::OfText("maybe");
  store.Values["Contrast"] = TStoredValue::OfText("nan");
  store.Values["Last Red"] = TStoredValue::OfInteger(5);
  store.Values["Last Blue"] = TStoredValue::OfText("DAPI");
  store.Values["Crop Scale Bar Size"] = TStoredValue::OfInteger(0);
  store.Values["Crop Scale Bar Width"] = TStoredValue::OfInteger(-2);
  store.Values["Maximized"] = {TStoredValue::svBytes, 0, 0, "\x01"};
  const TSettingsValues values = LoadSettingsValues(store, CreationDefaults());
  EXPECT_EQ(values.Window.Width, 900);
  EXPECT_EQ(values.Window.Height, 700);
  EXPECT_EQ(values.Window.Top, 17);
  EXPECT_FALSE(values.Window.Maximized);
  EXPECT_FALSE(values.ZoomHalf);
  EXPECT_FALSE(values.ForceGray);
  EXPECT_DOUBLE_EQ(values.Contrast, 0.01);
  EXPECT_EQ(values.LastSlotName[csRed], "");
  EXPECT_EQ(values.LastSlotName[csBlue], "DAPI");
  EXPECT_EQ(values.Crop.ScaleBarMicrons, 10);
  EXPECT_EQ(values.Crop.ScaleBarPixels, 5);
}

TEST(SettingsModelTest, CropValuesAreWrittenOnlyWhenStored) {
  TMemoryStore store;
  store.Values["Crop Width"] = TStoredValue::OfInteger(300);
  store.Values["CropForm Left"] = TStoredValue::OfInteger(7);
  // Saving defaults keeps the crop entries already in the store and adds none that were missing.
  TSettingsValues values = CreationDefaults();  // a run that never stored crop values
  SaveSettingsValues(store, values);
  EXPECT_EQ(store.Values.at("Crop Width").Integer, 300);
  EXPECT_EQ(store.Values.at("CropForm Left").Integer, 7);
  EXPECT_FALSE(store.Values.contains("Crop Height"));
  EXPECT_FALSE(store.Values.contains("CropForm Top"));

  // What a run loads it writes back unchanged.
  const TSettingsValues loaded = LoadSettingsValues(store, CreationDefaults());
  // A fresh store gets the loaded 300 back, so stored crop values survive a run that never touches
  // them.
  TMemoryStore again;
  SaveSettingsValues(again, loaded);
  EXPECT_EQ(again.Values.at("Crop Width").Integer, 300);
}

TEST(SettingsModelTest, WindowBoundsAtStart) {
  const TRect workArea{0, 0, 1920, 1040};
  // Below the minimum size: raised to it.
  EXPECT_EQ(RestoredWindowBounds({10, 10, 300, 200, false}, 640, 480, workArea), (TRect{10, 10, 650, 490}));
  EXPECT_EQ(RestoredWindowBounds({10, 10, 1500, 900, false}, 640, 480, workArea).Width(), 1500);
  // Left at the work area's right edge moves back; one pixel less stays.
  EXPECT_EQ(RestoredWindowBounds({1920, 10, 800, 600, false}, 640, 480, workArea).left, 1120);
  EXPECT_EQ(RestoredWindowBounds({1919, 10, 800, 600, false}, 640, 480, workArea).left, 1919);
  EXPECT_EQ(RestoredWindowBounds({1920, 10, 2500, 600, false}, 640, 480, workArea).left, 0);
  // The same rule holds for the top edge: 1040 - 600 = 440.
  EXPECT_EQ(RestoredWindowBounds({10, 1040, 800, 600, false}, 640, 480, workArea).top, 440);
  // Above or left of the work area is kept.
  EXPECT_EQ(RestoredWindowBounds({-50, -30, 800, 600, false}, 640, 480, workArea), (TRect{-50, -30, 750, 570}));

  // Keeps the rectangle's width, 830 - 30 = 800, and its top, with the maximized flag as given.
  const TWindowPlacement saved = PlacementToSave(true, TRect{30, 40, 830, 640});
  EXPECT_TRUE(saved.Maximized);
  EXPECT_EQ(saved.Width, 800);
  EXPECT_EQ(saved.Top, 40);
}

}  // namespace
}  // namespace orbelin
